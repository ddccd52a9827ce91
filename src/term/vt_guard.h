#pragma once
// Stands between the child's bytes and libvterm 0.1.4, which is not safe against
// every stream: it follows libvterm's parser state byte for byte and passes the
// stream on unchanged except where libvterm is known to fail.
// - A CSI with more than 16 arguments overruns libvterm's argument array: the
//   arguments past the 16th are dropped; values past 65535 (no screen is that
//   large) are cut to 65535 before libvterm's long arithmetic can overflow.
// - A C1 control sent as UTF-8 (U+0080..U+009F) becomes a glyph of width -1 that
//   walks the cursor off the row: it is dropped, as it would be ignored anyway.
// - REP (CSI b) after a glyph of width 0, or before any glyph, loops forever:
//   passed only when the sink says it is safe. The screen alignment test (ESC # 8)
//   draws glyphs REP does not repeat: the sink writes it on its own, to tell them apart.
// - An OSC or DCS string whose terminating ESC and '\\' come in two writes, or with a
//   control between them, makes libvterm copy from before its buffer: the ESC is held
//   until the byte that decides, and such controls run after the string.
// - Restoring a saved cursor (ESC 8, CSI ? 1048 l, CSI ? 1049 l) may land outside
//   a screen that shrank since: the sink is told right after, to clamp it.
// - CSI s always sets left and right margins (and homes the cursor), and CSI u does
//   nothing: unless the margins mode is on, they become ESC 7 and ESC 8.
// - A DCS status request ($q) for a setting libvterm does not know ends in a broken
//   vsnprintf: DCS text is kept from libvterm, the requests it answers safely are
//   written whole at the string's end, and the others are answered by the sink.
// - libvterm keeps every combining mark after a glyph in a buffer that grows without
//   bound and is scanned again on each write: past the marks a cell keeps, the marks
//   after a character are dropped (a character drawn on its own starts afresh; controls
//   and escapes in between do not, as libvterm still appends to the glyph after them).
// A CSI split across blocks is held back until it is complete, so libvterm never
// sees an unchecked one; nothing else is held but an ESC inside a string and the
// first bytes of a UTF-8 sequence whose next byte is still unknown.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// A complete CSI the guard passes as it came: ESC '[', at most one leader byte from '<'..'?',
// digits, ';' and ':' only (at most 16 arguments of at most four digits), and its final byte.
struct PlainCsi {
    std::string_view bytes;
    char leader = 0;
    int count = 0;  // arguments: none without digits or separators, else one more than separators
    std::array<uint16_t, 16> values{};
    std::array<bool, 16> sub{};  // the argument followed a ':'
};

class VtGuard {
public:
    class Sink {
    public:
        virtual void bytes(std::string_view bytes) = 0;  // for the parser, in order
        // A complete CSI with a watched final byte (watch()), in order with bytes(); its bytes are
        // a piece of the block being filtered.
        virtual void plain_csi(const PlainCsi& csi) { bytes(csi.bytes); }
        // As bytes(), for bytes read outside any sequence: text, C0 controls and complete CSIs
        // passed as they came whose final byte is not watched.
        virtual void plain(std::string_view run) { bytes(run); }
        virtual void cursor_restored() = 0;               // the restore just passed
        // The final byte of ESC # 8, for the parser now, after what precedes it.
        virtual void screen_alignment(std::string_view final_byte) = 0;
        virtual bool may_repeat() = 0;                    // REP is safe at this point
        // The left/right margins mode is on (CSI s sets margins), as of the bytes passed so far.
        virtual bool margins_mode() = 0;
        // Bytes that answer the program, in order with what the parser answers.
        virtual void reply(std::string_view bytes) = 0;
    protected:
        ~Sink() = default;
    };

    static constexpr int kMaxArgs = 16;           // libvterm's CSI_ARGS_MAX
    static constexpr uint32_t kMaxValue = 65535;  // larger values mean the same on any screen

    void filter(std::string_view in, Sink& sink);
    // The final bytes of the complete, unchanged CSIs the sink takes one by one (plain_csi());
    // the others go on with the text around them.
    void watch(std::string_view finals);

    // libvterm has seen the start of an OSC or DCS string and not its end.
    bool string_open() const { return state_ == State::String || state_ == State::EscInString; }
    // The owner cancelled the open string (sent CAN to libvterm).
    void string_cancelled();
    // What puts libvterm back where the guard left it after the owner wrote a sequence of its own
    // (libvterm may be inside an escape whose CSI the guard still holds).
    std::string reentry() const;

private:
    enum class State : uint8_t { Normal, Esc, Csi, String, EscInString };
    enum class Phase : uint8_t { Leader, Args, Intermed };

    enum class Ending : uint8_t { Final, Invalid, Cancel };

    // Back in the ground state at byte `at` of the block: what precedes it is passed on.
    void to_ground(std::string_view in, size_t at, Sink& sink);
    // Reads text and complete CSIs that need nothing done from `i`; returns where the state
    // machine goes on: past an ESC it entered, past a C2 it holds, or the end.
    size_t scan_ground(std::string_view in, size_t i, Sink& sink);
    // Reads the escape at `esc` in the ground state: a complete CSI that needs nothing done is
    // passed on (returns its end), anything else enters the state machine (returns esc + 1).
    size_t ground_escape(std::string_view in, size_t esc, Sink& sink);
    // The end of a complete CSI starting at `esc` that needs nothing done, read into plain_; 0
    // otherwise (too long, unfinished in the block, or one that needs a look).
    size_t plain_csi_end(std::string_view in, size_t esc);
    void enter_escape();
    void start_csi(size_t at);
    void add_digit(unsigned char c);
    void next_arg(bool more);
    // Ends the CSI at byte `at`: a final byte, a byte that makes it invalid (both end it), or a
    // byte that cancels it (CAN, SUB, ESC: processed after).
    void finish_csi(std::string_view in, size_t at, Ending ending, Sink& sink);
    // Passes on what precedes the CSI and the controls read inside it; the rest of the CSI is
    // written out rewritten when it ends.
    void detach_csi(std::string_view in, size_t at, Sink& sink);
    // Passes on the block's bytes up to `to`.
    void cut(std::string_view in, size_t to, Sink& sink);
    // The same, through plain() when they were all read in the ground state.
    void cut_text(std::string_view in, size_t to, Sink& sink);
    // Whether libvterm gets the character `cp` decodes to; counts the marks.
    bool keep(uint32_t cp);
    std::string canonical_csi() const;
    // Keeps the DCS text in [passed_, to) from libvterm (the controls in it still run).
    void hold_dcs(std::string_view in, size_t to, Sink& sink);
    // The DCS ends with `terminator`: libvterm gets a request it answers safely, or an empty string.
    void end_dcs(std::string_view terminator, Sink& sink);

    State state_ = State::Normal;
    std::string esc_intermediates_;
    // A UTF-8 sequence not complete yet, kept from libvterm (its first bytes, its length as its
    // lead byte says, the code point so far); libvterm's decoder waits across controls and
    // escapes, and so does this.
    std::array<char, 6> held_{};
    size_t held_len_ = 0, held_length_ = 0;
    uint32_t held_cp_ = 0;
    size_t marks_ = 0;  // combining marks passed since the last character drawn on its own
    bool text_only_ = false;  // the bytes since passed_ were all read in the Normal state
    // The string open is a DCS; the start of its text as libvterm reads it (no controls).
    bool dcs_ = false;
    std::string dcs_text_;
    bool dcs_long_ = false;  // more text than dcs_text_ keeps
    PlainCsi plain_;
    std::array<bool, 128> watched_{};

    // The CSI being read.
    Phase phase_ = Phase::Leader;
    std::string leader_, intermediate_, controls_;
    struct Arg {
        uint32_t value;
        bool missing, more;
    };
    std::array<Arg, kMaxArgs> args_{};
    int argc_ = 0;           // arguments started; past kMaxArgs they are dropped
    bool rewrite_ = false;   // arguments were dropped or cut, or the CSI spans blocks
    bool csi_in_block_ = false;
    size_t csi_start_ = 0;   // index of its '[' in the current block

    // Bytes of the current block up to here are passed on or dropped.
    size_t passed_ = 0;
};

}  // namespace term
