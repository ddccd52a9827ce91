#pragma once
// The terminal screen model: libvterm's parser and state layer interpret the
// byte stream; the cells, scrollback, wrap flags and the modes libvterm keeps
// to itself live here. Not thread-safe: the owner locks around it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/cell.h"
#include "term/clusters.h"
#include "term/grid.h"
#include "term/mode_sniffer.h"
#include "term/modes.h"
#include "term/scrollback.h"
#include "term/vt_guard.h"

struct VTerm;
struct VTermState;

namespace term {

struct CursorPos {
    uint16_t row = 0;
    uint16_t col = 0;
};

// One row as shown: `count` cells (fewer than the screen's columns for a stored line whose
// end was blank), and whether the row's text continues on the next row.
struct RowView {
    const Cell* cells = nullptr;
    uint16_t count = 0;
    bool wrapped = false;
};

class Screen {
public:
    static constexpr size_t kScrollbackLines = 5000;

    Screen(uint16_t rows, uint16_t cols, size_t scrollback_lines = kScrollbackLines);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Interprets a block of the program's output; sequences may be split across blocks.
    void feed(std::string_view bytes);
    void resize(uint16_t rows, uint16_t cols);

    uint16_t rows() const { return grid().rows(); }
    uint16_t cols() const { return grid().cols(); }

    // The rows shown, with the scrollback view offset applied (row 0 is the top). A scrolled-back
    // row's cells stay valid until the scrollback or the view changes.
    RowView row(uint16_t r) const;
    // A blank cell outside the row's stored cells.
    Cell cell(uint16_t r, uint16_t c) const;
    // Text of the shown rows from `start` up to `end` (exclusive column). Rows end in a line
    // feed unless they wrap; blanks at the end of a line are dropped.
    std::string text(CursorPos start, CursorPos end) const;
    // The live screen (whatever the view offset) as text, one line per row, wraps joined.
    std::string live_text() const;
    // The row each line of live_text() starts on.
    std::vector<uint16_t> live_line_rows() const;
    // The number of the live screen's row 0 in the program's output: a row keeps its number as it
    // scrolls into the history. The alternate screen's rows count from its top.
    uint64_t live_first_number() const { return alt_active_ ? 0 : scrollback_.pushed(); }
    // How often the main screen was cleared whole: what stands on it after a clear was all drawn
    // after it, whatever the numbers of its rows.
    uint64_t main_clears() const { return main_clears_; }
    // How often the program had to draw its whole screen anew: a resize, a switch of screens, a clear
    // of either. Where a line stands after one says nothing of when it was drawn.
    uint64_t redraws() const { return redraws_; }
    // A live row's cells before column `end` as text, with the faint ones left blank.
    std::string live_row_unfaint(uint16_t r, uint16_t end) const { return live_row(r, end, false); }
    // The same with the faint ones too.
    std::string live_row(uint16_t r, uint16_t end, bool faint = true) const;
    // TextDigest of live_text(), worked out afresh only for the rows whose cells changed.
    uint64_t live_digest();
    // The last `lines` lines of scrollback followed by the live screen, as text.
    std::string recent_text(size_t lines) const;

    // The character a cell shows (the base of one with combining marks), and its marks.
    char32_t base(const Cell& cell) const { return cell.has(kMarks) ? cluster_base(cell) : cell.ch(); }
    std::u32string_view marks(const Cell& cell) const;

    size_t scrollback_lines() const { return scrollback_.size(); }
    StoredLine scrollback_line(size_t i) const { return scrollback_.line(i); }
    // How many lines the view is scrolled back (0: the live screen); kept within the scrollback.
    size_t view_offset() const { return modes_alt() ? 0 : view_offset_; }
    void set_view_offset(size_t lines);
    void clear_scrollback();

    Modes modes() const;
    CursorPos cursor() const;
    // The window title the program set last; none when it never set one or set a blank one.
    const std::optional<std::string>& title() const { return title_; }
    // Bytes the terminal answers to the program (query replies, encoded keys); cleared on taking.
    std::string take_output();
    bool has_output() const { return !output_.empty(); }

    // The underlying libvterm object, for its key and mouse encoders (they know the modes).
    VTerm* vterm() { return vt_; }
    size_t memory_bytes() const;

private:
    struct Callbacks;
    friend struct Callbacks;
    struct GuardSink;
    friend struct GuardSink;

    Grid& grid() { return alt_active_ ? alt_ : main_; }
    const Grid& grid() const { return alt_active_ ? alt_ : main_; }
    bool modes_alt() const { return alt_active_; }
    Cell blank() const;
    void update_pen();
    // Checked bytes of the block being fed, for the sniffer and libvterm: pieces that follow each
    // other in the block are written to libvterm in one go, up to where the sniffer has something
    // to apply.
    void pass(std::string_view bytes);
    void pass_csi(const PlainCsi& csi);
    void pass_plain(std::string_view run);  // text and CSIs the sniffer does not need
    // What was passed before the piece is written first unless the piece follows it.
    void start_unwritten(std::string_view piece);
    // Writes what was passed and not written yet; `after_csi`: it ends with a complete CSI.
    void flush(bool after_csi);
    // Hands checked bytes from elsewhere (rewritten by the guard, or our own) to the sniffer and
    // libvterm.
    void parse(std::string_view bytes);
    // One write to libvterm: at most kMaxWrite bytes (libvterm keeps a buffer of that many code
    // points on its stack).
    static constexpr size_t kMaxWrite = 16 * 1024;
    void write(std::string_view bytes);
    void apply(ModeSniffer::Event event);
    // libvterm restores a saved cursor as it was saved, even past a screen that shrank since.
    void clamp_cursor();
    // libvterm keeps scroll margins past a screen that shrank; they must not cross.
    void clamp_margins();
    // Writes a sequence of our own straight to libvterm; returns what libvterm answered.
    std::string ask(std::string_view sequence);
    void push_to_scrollback(const Grid& grid, uint16_t r);
    void resize_grid(Grid& grid, uint16_t rows, uint16_t cols, bool with_scrollback, int cursor_row, int& shift);

    // libvterm callbacks
    void put_glyph(const uint32_t* chars, int width, int row, int col);
    void put_any_glyph(const uint32_t* chars, int width, int row, int col);  // wide, marks, over a wide one, ...
    // What a cell holds for a glyph: its code point, or the number of its cluster (kMarks).
    uint32_t cell_char(const uint32_t* chars, uint16_t& attrs);
    // Frees the clusters no cell holds any more; false when it is too soon to look again.
    bool sweep_clusters();
    char32_t cluster_base(const Cell& cell) const;
    // Calls `each` with every character of a row's cells [from, to) as text shows them.
    template <class Each>
    void each_char(const RowView& v, uint16_t from, uint16_t to, bool ends_line, Each&& each) const;
    void append_row(std::string& out, const RowView& v, uint16_t from, uint16_t to, bool ends_line) const;
    // Notes where a glyph ended for telling wrapped lines (see wrap_pending_).
    void end_glyph(uint32_t slot, int row, int end);
    void move_cursor(int row, int col, bool visible);

    VtGuard guard_;
    std::string write_buffer_;
    // The block being fed; [unwritten_, unwritten_end_) of it has passed the guard and the sniffer
    // but not reached libvterm yet.
    std::string_view block_;
    const char* unwritten_ = nullptr;
    const char* unwritten_end_ = nullptr;
    int last_glyph_width_ = 0;  // libvterm repeats this glyph on REP
    VTerm* vt_ = nullptr;
    VTermState* state_ = nullptr;
    Grid main_;
    Grid alt_;
    bool alt_active_ = false;
    uint64_t main_clears_ = 0;
    uint64_t redraws_ = 0;
    Scrollback scrollback_;
    size_t view_offset_ = 0;
    Clusters clusters_;
    size_t cluster_adds_ = 0;  // glyphs with marks since the clusters were last swept
    // Scrolled-back rows as cells, by row of the view, with the number of the line each holds.
    struct ShownLine {
        uint64_t number = UINT64_MAX;
        std::vector<Cell> cells;
    };
    mutable std::vector<ShownLine> shown_lines_;
    ModeSniffer sniffer_;
    std::optional<std::string> title_;
    std::string output_;
    bool cursor_visible_ = true;

    // The pen as libvterm reports it, and as stamped into cells (dim from the sniffer).
    struct Pen {
        bool bold = false, italic = false, underline = false, inverse = false, strike = false, blink = false;
        Color fg, bg;
    } pen_;
    Cell pen_cell_;
    bool pen_changed_ = false;  // pen_cell_ is behind pen_
    // Dim as of the bytes libvterm has taken (the sniffer may have read further).
    bool pen_dim_ = false;

    // Autowrap: a glyph that filled the last column, followed by a glyph at column 0 on another
    // line with no cursor movement between them, means the first line wrapped.
    bool wrap_pending_ = false;
    uint32_t wrap_slot_ = 0;
    int wrap_row_ = 0, wrap_col_ = 0;  // where libvterm reports the cursor while the wrap is pending
};

}  // namespace term
