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

void put_bytes(std::string& out, uint32_t value, int count) {
    for (int k = 0; k < count; ++k) out += char((value >> (8 * k)) & 0xFF);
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

void encode(std::string& out, const Cell* cells, uint16_t count) {
    out.clear();
    out.reserve(size_t(count) + 16);
    Cell style;  // the default: no attributes, default colours
    for (uint16_t i = 0; i < count; ++i) {
        const Cell& c = cells[i];
        const uint16_t own = c.attrs() & kCellOwn;
        const uint16_t look = c.attrs() & ~kCellOwn;
        if (look != style.attrs() || !(c.fg == style.fg) || !(c.bg == style.bg)) {
            out += kStyle;
            put_bytes(out, look, 2);
            put_bytes(out, c.fg.bits(), 4);
            put_bytes(out, c.bg.bits(), 4);
            style = Cell{};
            style.set_attrs(look);
            style.fg = c.fg;
            style.bg = c.bg;
        }
        const char32_t ch = c.ch();
        if (own == 0 && ch == 0) {
            uint16_t run = 1;
            while (run < 255 && i + run < count && cells[i + run] == c) ++run;
            out += kEmpty;
            out += char(run);
            i = uint16_t(i + run - 1);
        } else if (own == 0 && ch < 0x80 && ch >= 0x20) {
            out += char(ch);
        } else if (own == 0 && is_text(ch)) {
            utf8_text::append(out, ch);
        } else if (own == kWide && is_text(ch) && i + 1 < count && cells[i + 1] == styled(style, 0, kWideRight)) {
            out += kWidePair;
            utf8_text::append(out, ch);
            ++i;
        } else {
            out += kRaw;
            put_bytes(out, own, 2);
            put_bytes(out, ch, 3);
        }
    }
}

void decode(const std::string& in, std::vector<Cell>& out) {
    out.clear();
    Cell style;
    size_t pos = 0;
    while (pos < in.size()) {
        const char b = in[pos];
        if (b == kStyle) {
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
    encode(encoded_, cells, count);
    std::string& line = lines_[at];
    if (line.capacity() > 2 * encoded_.size() + 32)
        line = std::string(encoded_);  // a reused slot keeps no more room than its line needs
    else
        line.assign(encoded_);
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
