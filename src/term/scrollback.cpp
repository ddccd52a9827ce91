#include "term/scrollback.h"

#include "utf8_text/utf8_text.h"

namespace term {

namespace {

// Marks in a stored line (text characters are never below U+0020).
constexpr char kStyle = 0x01;  // attributes (2 bytes) and colours (4 bytes each) for the cells after it
constexpr char kEmpty = 0x02;  // a run of empty cells: its length follows (1 byte)
constexpr char kWidePair = 0x03;  // the character after it takes this cell and the next
constexpr char kRaw = 0x04;  // a cell stored as it is: its attributes of the list below, its 21 bits
constexpr uint16_t kCellOwn = kWide | kWideRight | kMarks;  // attributes of the cell, not its style

char* put_bytes(char* p, uint32_t value, int count) {
    for (int k = 0; k < count; ++k) *p++ = char((value >> (8 * k)) & 0xFF);
    return p;
}

// UTF-8 of a scalar value (is_text).
char* put_utf8(char* p, char32_t c) {
    if (c < 0x80) {
        *p++ = char(c);
    } else if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    } else {
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

uint32_t get_bytes(const std::string& in, size_t& pos, int count) {
    uint32_t value = 0;
    for (int k = 0; k < count && pos < in.size(); ++k) value |= uint32_t(uint8_t(in[pos++])) << (8 * k);
    return value;
}

// What text holds exactly: a scalar value that is no control.
bool is_text(char32_t ch) { return ch >= 0x20 && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

Cell styled(const Cell& style, char32_t ch, uint16_t own) {
    Cell c = style;
    c.set_ch(ch);
    c.set_attrs(uint16_t(style.attrs() | own));
    return c;
}

// The most a cell takes: a style and a raw cell.
constexpr size_t kMaxCellBytes = 11 + 6;

// Writes the line into `buffer` (kMaxCellBytes a cell); returns its length.
size_t encode(char* buffer, const Cell* cells, uint16_t count) {
    char* p = buffer;
    Cell style;  // the default: no attributes, default colours
    for (uint16_t i = 0; i < count; ++i) {
        const Cell& c = cells[i];
        const char32_t ch = c.ch();
        const bool same_style = c.fg == style.fg && c.bg == style.bg;
        // Most cells: ASCII in the style of the cell before.
        if (same_style && c.attrs() == style.attrs() && ch >= 0x20 && ch < 0x80) {
            *p++ = char(ch);
            continue;
        }
        const uint16_t own = c.attrs() & kCellOwn;
        const uint16_t look = c.attrs() & ~kCellOwn;
        if (!same_style || look != style.attrs()) {
            *p++ = kStyle;
            p = put_bytes(p, look, 2);
            p = put_bytes(p, c.fg.bits(), 4);
            p = put_bytes(p, c.bg.bits(), 4);
            style = Cell{};
            style.set_attrs(look);
            style.fg = c.fg;
            style.bg = c.bg;
        }
        if (own == 0 && ch == 0) {
            uint16_t run = 1;
            while (run < 255 && i + run < count && cells[i + run] == c) ++run;
            *p++ = kEmpty;
            *p++ = char(run);
            i = uint16_t(i + run - 1);
        } else if (own == 0 && is_text(ch)) {
            p = put_utf8(p, ch);
        } else if (own == kWide && is_text(ch) && i + 1 < count && cells[i + 1] == styled(style, 0, kWideRight)) {
            *p++ = kWidePair;
            p = put_utf8(p, ch);
            ++i;
        } else {
            *p++ = kRaw;
            p = put_bytes(p, own, 2);
            p = put_bytes(p, ch, 3);
        }
    }
    return size_t(p - buffer);
}

void decode(const std::string& in, std::vector<Cell>& out) {
    out.clear();
    Cell style;
    size_t pos = 0;
    while (pos < in.size()) {
        const char b = in[pos];
        if (uint8_t(b) >= 0x20 && uint8_t(b) < 0x80) {
            Cell c = style;
            c.set_ch(char32_t(b));
            out.push_back(c);
            ++pos;
        } else if (b == kStyle) {
            ++pos;
            style.set_attrs(uint16_t(get_bytes(in, pos, 2)));
            style.fg = Color::from_bits(get_bytes(in, pos, 4));
            style.bg = Color::from_bits(get_bytes(in, pos, 4));
        } else if (b == kEmpty) {
            ++pos;
            out.insert(out.end(), get_bytes(in, pos, 1), styled(style, 0, 0));
        } else if (b == kWidePair) {
            ++pos;
            out.push_back(styled(style, utf8_text::next(in, pos), kWide));
            out.push_back(styled(style, 0, kWideRight));
        } else if (b == kRaw) {
            ++pos;
            const uint16_t own = uint16_t(get_bytes(in, pos, 2));
            out.push_back(styled(style, char32_t(get_bytes(in, pos, 3)), own));
        } else {
            out.push_back(styled(style, utf8_text::next(in, pos), 0));
        }
    }
}

}  // namespace

void Scrollback::push(const Cell* cells, uint16_t count, bool wrapped) {
    if (capacity_ == 0) return;
    while (count > 0 && cells[count - 1].is_plain_blank()) --count;
    size_t at;
    if (lines_.size() < capacity_ && size_ == lines_.size()) {
        lines_.emplace_back();
        wrapped_.push_back(false);
        at = lines_.size() - 1;
        ++size_;
    } else if (size_ < capacity_) {
        at = slot(size_);
        ++size_;
    } else {
        at = head_;  // the oldest line makes room
        head_ = (head_ + 1) % lines_.size();
    }
    ++pushed_;
    if (encoded_.size() < size_t(count) * kMaxCellBytes) encoded_.resize(size_t(count) * kMaxCellBytes);
    const size_t length = encode(encoded_.data(), cells, count);
    std::string& line = lines_[at];
    if (line.capacity() > 2 * length + 32)
        line = std::string(encoded_.data(), length);  // a reused slot keeps no more room than its line needs
    else
        line.assign(encoded_.data(), length);
    wrapped_[at] = wrapped;
}

StoredLine Scrollback::line(size_t i) const {
    StoredLine out;
    cells(i, out.cells);
    out.wrapped = wrapped(i);
    return out;
}

void Scrollback::cells(size_t i, std::vector<Cell>& out) const { decode(lines_[slot(i)], out); }

bool Scrollback::pop(StoredLine& into) {
    if (size_ == 0) return false;
    const size_t newest = slot(size_ - 1);
    decode(lines_[newest], into.cells);
    into.wrapped = wrapped_[newest];
    std::string().swap(lines_[newest]);
    --size_;
    --pushed_;
    return true;
}

void Scrollback::clear() {
    std::vector<std::string>().swap(lines_);
    std::vector<bool>().swap(wrapped_);
    head_ = 0;
    size_ = 0;
}

size_t Scrollback::memory_bytes() const {
    size_t bytes = lines_.capacity() * sizeof(std::string) + wrapped_.capacity() / 8;
    for (const auto& l : lines_)
        if (l.capacity() > 15) bytes += l.capacity() + 1;  // longer than fits in the string itself
    return bytes;
}

}  // namespace term
