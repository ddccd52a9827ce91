#pragma once
// Reads the same byte stream as the parser, for what libvterm's state layer
// keeps to itself or ignores: DEC private modes for input (cursor keys,
// bracketed paste, mouse protocols and encodings), dim (SGR 2/22), clearing
// the scrollback (CSI 3 J), resets, and the window title (OSC 0/2, whole even
// when split across reads). It keeps its state across blocks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "term/modes.h"
#include "term/vt_guard.h"

namespace term {

class ModeSniffer {
public:
    // Each event is to be applied once the parser has taken the bytes up to where the scan
    // stopped (dim, for one, belongs to the glyphs after the sequence, not those before it).
    enum class Event { None, Modes, Dim, ClearScrollback, Title, Reset };

    // The final bytes of the plain CSIs (no intermediate byte) that can mean something here.
    static constexpr std::string_view kPlainCsiFinals = "mhlJ";

    // Scans from `pos` and stops just after the first sequence that changed something, or at the
    // end. Returns the event and sets `pos` to where scanning stopped.
    Event scan(std::string_view bytes, size_t& pos);

    // A plain CSI the guard has read: what scan() makes of it from any state, for an ESC '['
    // starts afresh.
    Event csi(const PlainCsi& csi);

    // Outside any sequence: bytes without ESC change nothing.
    bool in_ground() const { return state_ == State::Ground; }

    const Modes& modes() const { return modes_; }
    bool dim() const { return dim_; }
    // The last title set; empty text means the program cleared it.
    const std::string& title() const { return title_; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, Csi, Osc, OscEscape, String, StringEscape };

    void start_csi();
    void open_params();  // a digit or separator makes the first parameter
    void add_digit(unsigned char c);
    void next_param(bool sub);
    Event finish_csi(char final);
    Event finish_osc();
    Event set_private_mode(unsigned mode, bool on);
    template <class Value>
    Event sgr(const Value* params, const bool* sub, int count);
    void reset();

    State state_ = State::Ground;
    Modes modes_;
    bool dim_ = false;
    std::string title_;

    // The CSI being read.
    char leader_ = 0;
    char intermediate_ = 0;
    static constexpr int kMaxParams = 32;
    unsigned params_[kMaxParams];
    bool sub_[kMaxParams];  // the parameter followed a ':'
    int count_ = 0;
    bool overflow_ = false;

    std::string osc_;
    static constexpr size_t kMaxOsc = 4096;
};

}  // namespace term
