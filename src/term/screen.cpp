#include "term/screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "term/grid_limits.h"
#include "utf8_text/utf8_text.h"

namespace term {

namespace {

Color from_vterm(const VTermColor& c, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return Color();
    if (VTERM_COLOR_IS_INDEXED(&c)) return Color::indexed(c.indexed.idx);
    return Color::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// Ends the text libvterm reads (C0 controls and DEL).
bool is_control(char c) { return uint8_t(c) < 0x20 || c == 0x7F; }

// One past the last control among the last bytes of [from, to) (lines are short); null if none.
const char* after_last_control(const char* from, const char* to) {
    constexpr size_t kLookBack = 512;
    const char* stop = to - std::min(size_t(to - from), kLookBack);
    for (const char* p = to; p > stop; --p)
        if (is_control(p[-1])) return p;
    return nullptr;
}

}  // namespace

char32_t Screen::cluster_base(const Cell& cell) const {
    std::u32string_view cluster = clusters_.get(cell.ch());
    return cluster.empty() ? U' ' : cluster.front();
}

std::u32string_view Screen::marks(const Cell& cell) const {
    return cell.has(kMarks) ? clusters_.get(cell.ch()).substr(1) : std::u32string_view();
}

inline void Screen::put_glyph(const uint32_t* chars, int width, int row, int col) {
    // Most glyphs are narrow, land on a narrow cell in a pen already made and end no wrapped line
    // (no wrap was pending, so nothing to note unless this one makes one).
    if (width == 1 && !pen_changed_ && !wrap_pending_ && chars[1] == 0) {
        Grid& g = grid();
        if (unsigned(row) < g.rows() && unsigned(col) < g.cols()) {
            const uint32_t slot = g.slot(uint16_t(row));
            Cell& cell = g.slot_cells(slot)[col];
            if (!cell.has(kWide) && !cell.has(kWideRight)) {
                Cell c = pen_cell_;
                c.set_ch(chars[0]);
                cell = c;
                g.touch_slot(slot, uint16_t(std::min(col + 2, int(g.cols()))));
                if (col + 1 >= g.cols() - 1) end_glyph(slot, row, col + 1);
                return;
            }
        }
    }
    put_any_glyph(chars, width, row, col);
}

struct Screen::Callbacks {
    static Screen& self(void* user) { return *static_cast<Screen*>(user); }

    static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        self(user).last_glyph_width_ = info->width;
        self(user).put_glyph(info->chars, info->width, pos.row, pos.col);
        return 1;
    }
    static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
        self(user).move_cursor(pos.row, pos.col, visible);
        return 1;
    }
    static int scrollrect(VTermRect rect, int downward, int rightward, void* user) {
        Screen& s = self(user);
        Grid& g = s.grid();
        if (!clamp(rect, g)) return 1;
        if (rightward != 0 || rect.start_col != 0 || rect.end_col < g.cols()) return 0;  // libvterm moves and erases
        uint16_t top = uint16_t(rect.start_row), bottom = uint16_t(rect.end_row);
        Cell blank = s.blank();
        if (downward > 0) {
            bool keep = !s.alt_active_ && top == 0;
            g.scroll_up(top, bottom, uint16_t(std::min(downward, 65535)), blank, [&](uint16_t r) {
                if (keep) s.push_to_scrollback(g, r);
            });
        } else if (downward < 0) {
            g.scroll_down(top, bottom, uint16_t(std::min(-downward, 65535)), blank);
        }
        return 1;
    }
    static int moverect(VTermRect dest, VTermRect src, void* user) {
        Grid& g = self(user).grid();
        // Both rectangles are cut to the part that is on the screen in each.
        int top = std::max({0, -src.start_row, -dest.start_row});
        int left = std::max({0, -src.start_col, -dest.start_col});
        int height = std::min({src.end_row - src.start_row, g.rows() - src.start_row, g.rows() - dest.start_row});
        int width = std::min({src.end_col - src.start_col, g.cols() - src.start_col, g.cols() - dest.start_col});
        if (height <= top || width <= left) return 1;
        bool downward = dest.start_row > src.start_row;
        for (int i = top; i < height; ++i) {
            int k = downward ? height - 1 - (i - top) : i;
            const Cell* from = g.row(uint16_t(src.start_row + k)) + src.start_col + left;
            Cell* to = g.row(uint16_t(dest.start_row + k)) + dest.start_col + left;
            std::memmove(to, from, size_t(width - left) * sizeof(Cell));
            g.touch(uint16_t(dest.start_row + k), uint16_t(dest.start_col + width));
        }
        return 1;
    }
    static int erase(VTermRect rect, int, void* user) {
        Screen& s = self(user);
        Grid& g = s.grid();
        if (!clamp(rect, g)) return 1;
        Cell blank = s.blank();
        for (int r = rect.start_row; r < rect.end_row; ++r) {
            g.fill(uint16_t(r), uint16_t(rect.start_col), uint16_t(rect.end_col), blank);
            if (rect.end_col >= g.cols()) g.set_wrapped(uint16_t(r), false);
        }
        if (clears_all(s, rect)) {
            ++s.redraws_;
            if (!s.alt_active_) ++s.main_clears_;
        }
        return 1;
    }
    // The whole screen erased: at once (ED 2), or below a cursor at its top left (ED 0 there comes
    // as its first row, then the rows under it).
    static bool clears_all(const Screen& s, const VTermRect& rect) {
        const Grid& g = s.grid();
        if (rect.start_col != 0 || rect.end_col < g.cols() || rect.end_row < g.rows()) return false;
        if (rect.start_row == 0) return true;
        VTermPos cursor;
        vterm_state_get_cursorpos(s.state_, &cursor);
        return rect.start_row == 1 && cursor.row == 0 && cursor.col == 0;
    }
    // Cuts a rectangle to the screen; false when nothing is left.
    static bool clamp(VTermRect& rect, const Grid& g) {
        rect.start_row = std::max(rect.start_row, 0);
        rect.start_col = std::max(rect.start_col, 0);
        rect.end_row = std::min(rect.end_row, int(g.rows()));
        rect.end_col = std::min(rect.end_col, int(g.cols()));
        return rect.start_row < rect.end_row && rect.start_col < rect.end_col;
    }
    static int setpenattr(VTermAttr attr, VTermValue* val, void* user) {
        Pen& p = self(user).pen_;
        switch (attr) {
            case VTERM_ATTR_BOLD:
                p.bold = val->boolean;
                break;
            case VTERM_ATTR_UNDERLINE:
                p.underline = val->number != 0;
                break;
            case VTERM_ATTR_ITALIC:
                p.italic = val->boolean;
                break;
            case VTERM_ATTR_BLINK:
                p.blink = val->boolean;
                break;
            case VTERM_ATTR_REVERSE:
                p.inverse = val->boolean;
                break;
            case VTERM_ATTR_STRIKE:
                p.strike = val->boolean;
                break;
            case VTERM_ATTR_FOREGROUND:
                p.fg = from_vterm(val->color, false);
                break;
            case VTERM_ATTR_BACKGROUND:
                p.bg = from_vterm(val->color, true);
                break;
            default:
                return 1;
        }
        self(user).pen_changed_ = true;  // an SGR sets many attributes; the cell is made once, when used
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        Screen& s = self(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE:
                s.cursor_visible_ = val->boolean;
                break;
            case VTERM_PROP_ALTSCREEN:
                if (bool(val->boolean) != s.alt_active_) {
                    s.alt_active_ = val->boolean;
                    s.wrap_pending_ = false;
                    ++s.redraws_;
                    if (s.alt_active_) s.alt_.clear(Cell{});
                }
                break;
            default:
                break;  // titles and mouse modes come from the sniffer
        }
        return 1;
    }
    static int bell(void*) { return 1; }
    static int resize(int rows, int cols, VTermPos* delta, void* user) {
        Screen& s = self(user);
        VTermPos cursor;
        vterm_state_get_cursorpos(s.state_, &cursor);
        int main_shift = 0, alt_shift = 0;
        s.resize_grid(s.main_, uint16_t(rows), uint16_t(cols), true, s.alt_active_ ? -1 : cursor.row, main_shift);
        s.resize_grid(s.alt_, uint16_t(rows), uint16_t(cols), false, s.alt_active_ ? cursor.row : -1, alt_shift);
        delta->row += s.alt_active_ ? alt_shift : main_shift;
        s.wrap_pending_ = false;
        s.set_view_offset(s.view_offset_);
        return 1;
    }
    static void output(const char* bytes, size_t len, void* user) { self(user).output_.append(bytes, len); }

    static constexpr VTermStateCallbacks table = {
        putglyph, movecursor, scrollrect, moverect, erase, nullptr, setpenattr, settermprop, bell, resize, nullptr,
    };
};

// The grids take the size within their bounds (grid_limits.h); libvterm is made at their size.
Screen::Screen(uint16_t rows, uint16_t cols, size_t scrollback_lines)
    : main_(rows, cols),
      alt_(main_.rows(), main_.cols()),
      scrollback_(scrollback_lines) {
    vt_ = vterm_new(main_.rows(), main_.cols());
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &Callbacks::output, this);
    state_ = vterm_obtain_state(vt_);
    vterm_state_set_callbacks(state_, &Callbacks::table, this);
    vterm_state_reset(state_, 1);
    update_pen();
    guard_.watch(ModeSniffer::kPlainCsiFinals);
}

Screen::~Screen() { vterm_free(vt_); }

struct Screen::GuardSink final : VtGuard::Sink {
    Screen& screen;
    explicit GuardSink(Screen& s) : screen(s) {}
    void bytes(std::string_view b) override { screen.pass(b); }
    void plain_csi(const PlainCsi& csi) override { screen.pass_csi(csi); }
    void plain(std::string_view run) override { screen.pass_plain(run); }
    void cursor_restored() override {
        screen.flush(false);
        screen.clamp_cursor();
    }
    bool may_repeat() override {
        screen.flush(false);
        return screen.last_glyph_width_ > 0;
    }
    bool margins_mode() override {
        screen.flush(false);
        return screen.ask("\x1b[?69$p").find("?69;1$y") != std::string::npos;
    }
    void reply(std::string_view bytes) override {
        screen.flush(false);  // libvterm's answers to what came before go first
        screen.output_.append(bytes);
    }
    void screen_alignment(std::string_view final_byte) override {
        screen.flush(false);
        const int repeated = screen.last_glyph_width_;  // REP repeats the last glyph of text, not an 'E' of these
        screen.pass(final_byte);
        screen.flush(false);
        screen.last_glyph_width_ = repeated;
    }
};

void Screen::feed(std::string_view bytes) {
    if (bytes.empty()) return;
    block_ = bytes;
    unwritten_ = unwritten_end_ = bytes.data();
    GuardSink sink(*this);
    guard_.filter(bytes, sink);
    flush(false);
    block_ = {};
}

void Screen::start_unwritten(std::string_view piece) {
    if (piece.data() == unwritten_end_) return;
    flush(false);
    unwritten_ = unwritten_end_ = piece.data();
}

void Screen::pass(std::string_view bytes) {
    const auto from = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto block = reinterpret_cast<std::uintptr_t>(block_.data());
    if (from < block || from + bytes.size() > block + block_.size()) {
        flush(false);
        parse(bytes);  // rewritten by the guard
        return;
    }
    start_unwritten(bytes);
    size_t pos = 0;
    while (pos < bytes.size()) {
        ModeSniffer::Event event = sniffer_.scan(bytes, pos);
        unwritten_end_ = bytes.data() + pos;
        if (event == ModeSniffer::Event::None) continue;
        // libvterm takes everything up to the end of the sequence first, then we apply what it missed.
        flush(false);
        apply(event);
    }
}

void Screen::pass_plain(std::string_view run) {
    if (!sniffer_.in_ground()) return pass(run);
    start_unwritten(run);
    unwritten_end_ += run.size();
}

void Screen::pass_csi(const PlainCsi& csi) {
    start_unwritten(csi.bytes);
    unwritten_end_ += csi.bytes.size();
    ModeSniffer::Event event = sniffer_.csi(csi);
    if (event == ModeSniffer::Event::None) return;
    flush(true);
    apply(event);
}

void Screen::flush(bool after_csi) {
    while (unwritten_ < unwritten_end_) {
        const char* end = unwritten_ + std::min(size_t(unwritten_end_ - unwritten_), kMaxWrite);
        if (after_csi && end == unwritten_end_) {
            // Right after a complete CSI no text runs to the end of the write (see write()).
            vterm_input_write(vt_, unwritten_, size_t(end - unwritten_));
        } else if (const char* cut = after_last_control(unwritten_, end)) {
            // Nor after a control: the rest goes with the next write.
            end = cut;
            vterm_input_write(vt_, unwritten_, size_t(end - unwritten_));
        } else {
            write(std::string_view(unwritten_, size_t(end - unwritten_)));
        }
        unwritten_ = end;
    }
}

void Screen::parse(std::string_view bytes) {
    size_t pos = 0, done = 0;
    while (pos < bytes.size()) {
        ModeSniffer::Event event = sniffer_.scan(bytes, pos);
        // libvterm takes everything up to the end of the sequence first, then we apply what it missed.
        for (; done < pos; done += std::min(pos - done, kMaxWrite)) write(bytes.substr(done, std::min(pos - done, kMaxWrite)));
        apply(event);
    }
}

void Screen::write(std::string_view bytes) {
    // libvterm's UTF-8 decoder writes one code point more than the text it is handed when a
    // character left unfinished by an earlier write (or before a control) is cut short by the
    // next byte and the text runs to the end of the write: a NUL after every write, which the
    // parser skips, ends the text one byte early.
    // A write that ends in a control (or DEL) ends its text early already.
    if (bytes.empty() || is_control(bytes.back())) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        return;
    }
    write_buffer_.assign(bytes);
    write_buffer_.push_back('\0');
    vterm_input_write(vt_, write_buffer_.data(), write_buffer_.size());
}

std::string Screen::ask(std::string_view sequence) {
    size_t mark = output_.size();
    write(sequence);
    std::string answer = output_.substr(mark);
    output_.resize(mark);
    return answer;
}

void Screen::clamp_cursor() {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    if (pos.row >= 0 && pos.row < rows() && pos.col >= 0 && pos.col < cols()) return;
    int row = std::clamp(pos.row, 0, rows() - 1), col = std::clamp(pos.col, 0, cols() - 1);
    ask("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H");
}

void Screen::clamp_margins() {
    VTermPos cursor;
    vterm_state_get_cursorpos(state_, &cursor);
    bool reset = false;
    // DECRQSS answers "DCS 1 $ r <first>;<last> r|s ST" (1-based, inclusive), DCS and ST in 7 or
    // 8 bits as the program chose.
    for (char which : {'r', 's'}) {
        std::string answer = ask(std::string("\x1bP$q") + which + "\x1b\\");
        size_t at = answer.find("1$r");
        int first = 0, last = 0;
        char final = 0;
        if (at != std::string::npos && std::sscanf(answer.c_str() + at, "1$r%d;%d%c", &first, &last, &final) == 3 &&
            final == which && first > last) {
            ask(std::string("\x1b[") + which);  // back to the whole screen
            reset = true;
        }
    }
    if (reset) ask("\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(cursor.col + 1) + "H");
}

void Screen::apply(ModeSniffer::Event event) {
    pen_dim_ = sniffer_.dim();
    switch (event) {
        case ModeSniffer::Event::Dim:
        case ModeSniffer::Event::Modes:
        case ModeSniffer::Event::Reset:
            update_pen();
            break;
        case ModeSniffer::Event::ClearScrollback:
            clear_scrollback();
            break;
        case ModeSniffer::Event::Title: {
            std::string t = std::string(utf8_text::trim(utf8_text::to_valid(sniffer_.title())));
            title_ = t.empty() ? std::nullopt : std::optional(t);
            break;
        }
        case ModeSniffer::Event::None:
            break;
    }
}

void Screen::resize(uint16_t rows, uint16_t cols) {
    rows = grid_rows(rows);
    cols = grid_cols(cols);
    if (rows == this->rows() && cols == this->cols()) return;
    // Our own sequences below would land inside an open string: cancel it, as CAN does.
    if (guard_.string_open()) {
        parse("\x18");
        guard_.string_cancelled();
    }
    vterm_set_size(vt_, rows, cols);
    ++redraws_;
    clamp_margins();
    clamp_cursor();
    std::string reentry = guard_.reentry();
    if (!reentry.empty()) write(reentry);
}

void Screen::update_pen() {
    pen_changed_ = false;
    uint16_t a = 0;
    bool dim = pen_dim_;
    if (pen_.bold && !dim) a |= kBold;
    if (dim) a |= kDim;
    if (pen_.italic) a |= kItalic;
    if (pen_.underline) a |= kUnderline;
    if (pen_.inverse) a |= kInverse;
    if (pen_.strike) a |= kStrike;
    if (pen_.blink) a |= kBlink;
    pen_cell_ = Cell{};
    pen_cell_.set_attrs(a);
    pen_cell_.fg = pen_.fg;
    pen_cell_.bg = pen_.bg;
}

Cell Screen::blank() const {
    Cell c;
    c.bg = pen_.bg;  // erased cells take the current background
    return c;
}

uint32_t Screen::cell_char(const uint32_t* chars, uint16_t& attrs) {
    if (chars[0] == 0 || chars[1] == 0) return chars[0];
    std::u32string cluster(1, char32_t(chars[0]));
    for (size_t i = 1; i <= Clusters::kMaxMarks && chars[i]; ++i) cluster += char32_t(chars[i]);
    ++cluster_adds_;
    std::optional<uint32_t> id = clusters_.add(cluster);
    if (!id && sweep_clusters()) id = clusters_.add(cluster);
    if (!id) return chars[0];  // a table full of clusters still shown: the marks are lost
    attrs |= kMarks;
    return *id;
}

bool Screen::sweep_clusters() {
    // A table that stays full is not swept again for every new cluster.
    if (cluster_adds_ < Clusters::kCapacity / 4) return false;
    cluster_adds_ = 0;
    std::vector<bool> live(Clusters::kCapacity, false);
    auto mark = [&](const Cell* cells, size_t count) {
        for (size_t c = 0; c < count; ++c)
            if (cells[c].has(kMarks) && cells[c].ch() < live.size()) live[cells[c].ch()] = true;
    };
    for (const Grid* g : {&main_, &alt_})
        for (uint16_t r = 0; r < g->rows(); ++r) mark(g->row(r), g->used(r));
    std::vector<Cell> cells;
    for (size_t i = 0; i < scrollback_.size(); ++i) {
        scrollback_.cells(i, cells);
        mark(cells.data(), cells.size());
    }
    clusters_.keep_only(live);
    return true;
}

void Screen::put_any_glyph(const uint32_t* chars, int width, int row, int col) {
    Grid& g = grid();
    if (row < 0 || row >= g.rows() || col < 0 || col >= g.cols()) return;
    uint16_t r = uint16_t(row), c = uint16_t(col);
    uint32_t slot = g.slot(r);
    if (wrap_pending_ && c == 0 && slot != wrap_slot_) g.set_slot_wrapped(wrap_slot_, true);

    Cell* cells = g.slot_cells(slot);
    g.touch_slot(slot, uint16_t(std::min(c + std::max(width, 1) + 1, int(g.cols()))));
    // Never leave half of a wide character behind.
    if (cells[c].has(kWideRight) && c > 0) cells[c - 1] = blank();
    if (cells[c].has(kWide) && width < 2 && c + 1 < g.cols()) cells[c + 1] = blank();

    if (pen_changed_) update_pen();
    Cell cell = pen_cell_;
    uint16_t attrs = cell.attrs();
    cell.set_ch(cell_char(chars, attrs));
    cell.set_attrs(attrs);
    if (width >= 2 && c + 1 < g.cols()) {
        cell.set_attrs(cell.attrs() | kWide);
        cells[c] = cell;
        Cell right = pen_cell_;
        right.set_attrs(right.attrs() | kWideRight);
        if (cells[c + 1].has(kWide) && c + 2 < g.cols()) cells[c + 2] = blank();
        cells[c + 1] = right;
    } else {
        cells[c] = cell;
    }
    end_glyph(slot, r, c + std::max(width, 1));
}

void Screen::end_glyph(uint32_t slot, int row, int end) {
    // Ending on the last column or just before it (a wide character that does not fit wraps early).
    const int last = grid().cols() - 1;
    wrap_pending_ = end >= last;
    wrap_slot_ = slot;
    wrap_row_ = row;
    wrap_col_ = std::min(end, last);
}

void Screen::move_cursor(int row, int col, bool visible) {
    (void)visible;
    // libvterm reports the cursor lazily; a report of where the last glyph left it is no move.
    if (wrap_pending_ && !(row == wrap_row_ && col == wrap_col_)) wrap_pending_ = false;
}

void Screen::push_to_scrollback(const Grid& g, uint16_t r) {
    scrollback_.push(g.row(r), g.used(r), g.wrapped(r));
    // Keep a scrolled-back view on the same lines while output goes on.
    if (view_offset_ > 0) view_offset_ = std::min(view_offset_ + 1, scrollback_.size());
}

void Screen::resize_grid(Grid& g, uint16_t rows, uint16_t cols, bool with_scrollback, int cursor_row, int& shift) {
    Grid next(rows, cols);
    Cell empty;
    next.clear(empty);
    int old_rows = g.rows();
    int skip = 0;    // old rows that go to the scrollback (or are lost) from the top
    int pulled = 0;  // stored lines that come back at the top
    if (rows < old_rows) {
        // Drop blank rows below the cursor first, then push lines off the top.
        int keep_until = old_rows;
        while (keep_until > rows && keep_until - 1 != cursor_row) {
            const Cell* cells = g.row(uint16_t(keep_until - 1));
            bool blank_row = std::all_of(cells, cells + g.cols(), [](const Cell& x) { return x.is_plain_blank(); });
            if (!blank_row) break;
            --keep_until;
        }
        skip = keep_until - rows;
        if (cursor_row >= 0) skip = std::min(skip, cursor_row);  // the cursor's line stays on the screen
        if (with_scrollback)
            for (int r = 0; r < skip; ++r) push_to_scrollback(g, uint16_t(r));
    } else if (rows > old_rows && with_scrollback) {
        pulled = int(std::min<size_t>(size_t(rows - old_rows), scrollback_.size()));
    }
    if (pulled > 0) shown_lines_.clear();  // the numbers of popped lines come again
    for (int r = pulled - 1; r >= 0; --r) {
        StoredLine line;
        scrollback_.pop(line);
        size_t n = std::min<size_t>(line.cells.size(), cols);
        std::copy_n(line.cells.begin(), n, next.row(uint16_t(r)));
        next.touch(uint16_t(r), uint16_t(n));
        next.set_wrapped(uint16_t(r), line.wrapped);
    }
    for (int r = skip; r < old_rows && r - skip + pulled < rows; ++r) {
        uint16_t to = uint16_t(r - skip + pulled);
        std::copy_n(g.row(uint16_t(r)), std::min(cols, g.cols()), next.row(to));
        next.touch(to, std::min(cols, g.used(uint16_t(r))));
        next.set_wrapped(to, g.wrapped(uint16_t(r)));
    }
    shift = pulled - skip;
    g = std::move(next);
}

RowView Screen::row(uint16_t r) const {
    size_t offset = view_offset();
    if (r < offset) {
        const size_t i = scrollback_.size() - offset + r;
        if (shown_lines_.size() <= r) shown_lines_.resize(size_t(r) + 1);
        ShownLine& shown = shown_lines_[r];
        if (shown.number != scrollback_.number(i)) {
            scrollback_.cells(i, shown.cells);
            shown.number = scrollback_.number(i);
        }
        return {shown.cells.data(), uint16_t(std::min<size_t>(shown.cells.size(), cols())), scrollback_.wrapped(i)};
    }
    const Grid& g = grid();
    uint16_t gr = uint16_t(r - offset);
    if (gr >= g.rows()) return {};
    return {g.row(gr), g.cols(), g.wrapped(gr)};
}

Cell Screen::cell(uint16_t r, uint16_t c) const {
    RowView v = row(r);
    return c < v.count ? v.cells[c] : Cell{};
}

// A row that ends a line loses its trailing blanks; a wrapped row only its empty cells (left by a
// wide character that wrapped early).
template <class Each>
void Screen::each_char(const RowView& v, uint16_t from, uint16_t to, bool ends_line, Each&& each) const {
    to = std::min(to, v.count);
    auto droppable = [&](const Cell& c) {
        return !c.has(kWideRight) && !c.has(kMarks) && (c.ch() == 0 || (ends_line && c.ch() == U' '));
    };
    while (to > from && droppable(v.cells[to - 1])) --to;
    for (uint16_t c = from; c < to; ++c) {
        const Cell& cell = v.cells[c];
        if (cell.has(kWideRight)) continue;
        char32_t ch = base(cell);
        each(ch ? ch : U' ');
        for (char32_t mark : marks(cell)) each(mark);
    }
}

void Screen::append_row(std::string& out, const RowView& v, uint16_t from, uint16_t to, bool ends_line) const {
    each_char(v, from, to, ends_line, [&](char32_t c) { utf8_text::append(out, c); });
}

std::string Screen::text(CursorPos start, CursorPos end) const {
    std::string out;
    uint16_t last = std::min<uint16_t>(end.row, uint16_t(rows() - 1));
    for (uint16_t r = start.row; r <= last; ++r) {
        RowView v = row(r);
        uint16_t from = r == start.row ? start.col : 0;
        uint16_t to = r == end.row ? end.col : cols();
        bool joins = v.wrapped && r != last;
        append_row(out, v, from, to, !joins);
        if (r != last && !joins) out += '\n';
    }
    return out;
}

std::string Screen::live_text() const {
    std::string out;
    const Grid& g = grid();
    for (uint16_t r = 0; r < g.rows(); ++r) {
        bool joins = g.wrapped(r) && r + 1 < g.rows();
        append_row(out, RowView{g.row(r), g.cols(), g.wrapped(r)}, 0, g.cols(), !joins);
        if (r + 1 < g.rows() && !joins) out += '\n';
    }
    return out;
}

std::vector<uint16_t> Screen::live_line_rows() const {
    std::vector<uint16_t> starts;
    const Grid& g = grid();
    for (uint16_t r = 0; r < g.rows(); ++r)
        if (r == 0 || !g.wrapped(uint16_t(r - 1))) starts.push_back(r);
    return starts;
}

std::string Screen::live_row(uint16_t r, uint16_t end, bool faint) const {
    std::string out;
    const Grid& g = grid();
    if (r >= g.rows()) return out;
    const Cell* cells = g.row(r);
    for (uint16_t c = 0; c < std::min(end, g.cols()); ++c) {
        const Cell& cell = cells[c];
        if (cell.has(kWideRight)) continue;
        const char32_t ch = base(cell);
        utf8_text::append(out, ch && (faint || !cell.has(kDim)) ? ch : U' ');
    }
    return out;
}

uint64_t Screen::live_digest() {
    Grid& g = grid();
    TextDigest all;
    for (uint16_t r = 0; r < g.rows(); ++r) {
        bool joins = g.wrapped(r) && r + 1 < g.rows();
        const Grid::RowDigest* row = g.digest(r);
        if (!row || row->ends_line != !joins) {
            Grid::RowDigest fresh{{}, !joins};
            // Past the used cells the row is empty: nothing to look at.
            each_char(RowView{g.row(r), g.used(r), g.wrapped(r)}, 0, g.cols(), !joins,
                      [&](char32_t c) { fresh.text.add(c); });
            g.set_digest(r, fresh);
            row = g.digest(r);
        }
        all.add(row->text);
        if (r + 1 < g.rows() && !joins) all.add(U'\n');
    }
    return all.value();
}

std::string Screen::recent_text(size_t lines) const {
    std::string out;
    if (!alt_active_) {
        for (size_t i = scrollback_.size() - std::min(lines, scrollback_.size()); i < scrollback_.size(); ++i) {
            const StoredLine& line = scrollback_.line(i);
            append_row(out, RowView{line.cells.data(), uint16_t(line.cells.size()), line.wrapped}, 0,
                       uint16_t(line.cells.size()), !line.wrapped);
            if (!line.wrapped) out += '\n';
        }
    }
    return out + live_text();
}

void Screen::set_view_offset(size_t lines) {
    view_offset_ = std::min(lines, scrollback_.size());
    if (view_offset_ == 0) std::vector<ShownLine>().swap(shown_lines_);  // back on the live screen
}

void Screen::clear_scrollback() {
    scrollback_.clear();
    view_offset_ = 0;
    std::vector<ShownLine>().swap(shown_lines_);
}

Modes Screen::modes() const {
    Modes m = sniffer_.modes();
    m.alt_screen = alt_active_;
    m.cursor_visible = cursor_visible_;
    return m;
}

CursorPos Screen::cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return {uint16_t(std::max(pos.row, 0)), uint16_t(std::max(pos.col, 0))};
}

std::string Screen::take_output() {
    std::string out;
    out.swap(output_);
    return out;
}

size_t Screen::memory_bytes() const {
    return sizeof(*this) + 2 * size_t(rows()) * cols() * (sizeof(Cell) + 5) + scrollback_.memory_bytes() +
           clusters_.memory_bytes();
}

}  // namespace term
