#include "term/vt_guard.h"

#include <cstring>

namespace term {

namespace {
constexpr unsigned char kEsc = 0x1B, kCan = 0x18, kSub = 0x1A, kBel = 0x07, kDel = 0x7F;
constexpr unsigned char kC2 = 0xC2;
constexpr size_t kMaxMarks = 15;        // libvterm keeps 15 leader and 15 intermediate bytes
constexpr size_t kMaxControls = 4096;   // controls inside one CSI kept for a rewrite

bool is_c1_continuation(unsigned char c) { return c >= 0x80 && c <= 0x9F; }
}  // namespace

void VtGuard::filter(std::string_view in, Sink& sink) {
    const size_t n = in.size();
    if (n == 0) return;
    passed_ = 0;
    text_only_ = state_ == State::Normal;
    next_c2_ = kUnsearched;
    csi_in_block_ = false;
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (state_) {
            case State::Normal:
                if (c == kEsc) {
                    if (size_t end = plain_csi_end(in, i)) {
                        cut_text(in, i, sink);
                        plain_.bytes = in.substr(i, end - i);
                        sink.plain_csi(plain_);  // passed on as it is
                        passed_ = i = end;
                        text_only_ = true;
                    } else {
                        enter_escape();
                        ++i;
                    }
                } else if (pending_c2_) {
                    if (c < 0x20 || c == kDel) {
                        ++i;  // not text: UTF-8 decoding waits for the next text byte
                    } else if (is_c1_continuation(c)) {
                        pending_c2_ = false;
                        cut(in, i, sink);
                        passed_ = ++i;  // the held C2 and this byte: a C1 control, dropped
                    } else {
                        pending_c2_ = false;
                        cut(in, i, sink);
                        sink.bytes("\xC2");  // this byte is read again as text
                    }
                } else {
                    i = scan_text(in, i, sink);
                }
                break;
            case State::Esc:
                ++i;
                if (c == 0 || c == kDel || (c < 0x20 && c != kEsc && c != kCan && c != kSub)) break;
                if (c == kCan || c == kSub) {
                    state_ = State::Normal;
                } else if (c == kEsc) {
                    enter_escape();
                } else if (c == '[') {
                    start_csi(i - 1);
                } else if (c == 'P' || c == ']') {
                    state_ = State::String;
                } else if (c >= 0x20 && c <= 0x2F) {
                    if (esc_intermediates_.size() < kMaxMarks) esc_intermediates_ += char(c);
                } else if (c < 0x80) {
                    state_ = State::Normal;  // an escape or a C1 control
                    if (c == '8' && esc_intermediates_.empty()) {
                        cut(in, i, sink);
                        sink.cursor_restored();
                    }
                }  // libvterm ignores other bytes and stays in the escape
                break;
            case State::Csi:
                if (c == kCan || c == kSub || c == kEsc) {
                    finish_csi(in, i, Ending::Cancel, sink);  // the byte itself is read again
                    break;
                }
                ++i;
                if (c == 0 || c == kDel) break;
                if (c < 0x20) {
                    controls_ += char(c);
                    if (controls_.size() > kMaxControls) detach_csi(in, i, sink);
                    break;
                }
                if (phase_ == Phase::Leader) {
                    if (c >= 0x3C && c <= 0x3F) {
                        if (leader_.size() < kMaxMarks) leader_ += char(c);
                        break;
                    }
                    phase_ = Phase::Args;
                    argc_ = 1;
                    args_[0] = {0, true, false};
                }
                if (phase_ == Phase::Args) {
                    if (c >= '0' && c <= '9') {
                        add_digit(c);
                        break;
                    }
                    if (c == ':' || c == ';') {
                        next_arg(c == ':');
                        break;
                    }
                    phase_ = Phase::Intermed;
                }
                if (c >= 0x20 && c <= 0x2F) {
                    if (intermediate_.size() < kMaxMarks) intermediate_ += char(c);
                    break;
                }
                finish_csi(in, i - 1, c >= 0x40 && c <= 0x7E ? Ending::Final : Ending::Invalid, sink);
                break;
            case State::String: {
                size_t j = i;
                while (j < n && in[j] != char(kBel) && in[j] != char(kCan) && in[j] != char(kSub) && in[j] != char(kEsc))
                    ++j;
                i = j == n ? n : j + 1;
                if (j == n) break;
                if (in[j] == char(kEsc)) {
                    // libvterm misreads the string's length when ESC and '\\' reach it in two writes or
                    // with a control between them: the ESC waits for the byte that decides.
                    cut(in, j, sink);
                    passed_ = i;
                    state_ = State::EscInString;
                    controls_.clear();
                } else {
                    state_ = State::Normal;
                }
                break;
            }
            case State::EscInString:
                if (c == '\\') {
                    sink.bytes("\x1b\\");
                    passed_ = ++i;
                    state_ = State::Normal;
                    if (!controls_.empty()) sink.bytes(controls_);  // run after the string, not inside it
                } else if (c == 0 || c == kDel || (c < 0x20 && c != kEsc && c != kCan && c != kSub)) {
                    if (c != 0 && c != kDel && controls_.size() < kMaxControls) controls_ += char(c);
                    passed_ = ++i;
                } else {
                    // libvterm leaves the string and reads this byte after an ESC.
                    sink.bytes("\x1b");
                    if (!controls_.empty()) sink.bytes(controls_);
                    enter_escape();
                }
                break;
        }
    }
    if (state_ == State::Csi)
        detach_csi(in, n, sink);  // held until its end arrives
    else
        cut_text(in, n, sink);
}

size_t VtGuard::scan_text(std::string_view in, size_t i, Sink& sink) {
    const char* b = in.data();
    const size_t n = in.size();
    const void* esc = std::memchr(b + i, kEsc, n - i);
    const size_t end = esc ? size_t(static_cast<const char*>(esc) - b) : n;
    while (i < end) {
        // One search for C2 serves every text run up to the one it is in.
        if (next_c2_ == kUnsearched || next_c2_ < i) {
            const void* p = std::memchr(b + i, kC2, n - i);
            next_c2_ = p ? size_t(static_cast<const char*>(p) - b) : n;
        }
        if (next_c2_ >= end) break;
        size_t at = next_c2_;
        unsigned char next = at + 1 < n ? static_cast<unsigned char>(b[at + 1]) : 0;
        if (at + 1 < n && is_c1_continuation(next)) {
            cut(in, at, sink);
            passed_ = i = at + 2;
        } else if (at + 1 < n && next >= 0x20 && next != kDel) {
            i = at + 1;
        } else {
            // What follows the lead byte decides: hold it until the next text byte.
            cut(in, at, sink);
            passed_ = at + 1;
            pending_c2_ = true;
            return at + 1;
        }
    }
    return end;
}

size_t VtGuard::plain_csi_end(std::string_view in, size_t esc) {
    // Most output is short, complete CSIs (colours, moves): one tight look decides.
    const size_t n = in.size();
    size_t j = esc + 1;
    if (j >= n || in[j] != '[') return 0;
    ++j;
    char leader = j < n && in[j] >= 0x3C && in[j] <= 0x3F ? in[j++] : 0;
    int separators = 0, digits = 0, count = 0;
    uint16_t value = 0;
    bool sub = false, any = false;
    for (; j < n; ++j) {
        char d = in[j];
        if (d >= '0' && d <= '9') {
            if (++digits > 4) return 0;  // may pass the cap
            value = uint16_t(value * 10 + (d - '0'));
        } else if (d == ';' || d == ':') {
            if (++separators >= kMaxArgs) return 0;
            digits = 0;
            plain_.values[size_t(count)] = value;
            plain_.sub[size_t(count++)] = sub;
            value = 0;
            sub = d == ':';
        } else {
            break;
        }
        any = true;
    }
    if (j >= n || in[j] < 0x40 || in[j] > 0x7E) return 0;
    char final = in[j];
    if ((final == 'b' && !leader) || (final == 'l' && leader == '?')) return 0;  // need a look
    if (any) {
        plain_.values[size_t(count)] = value;
        plain_.sub[size_t(count++)] = sub;
    }
    plain_.leader = leader;
    plain_.count = count;
    return j + 1;
}

void VtGuard::enter_escape() {
    state_ = State::Esc;
    text_only_ = false;
    esc_intermediates_.clear();
}

void VtGuard::start_csi(size_t at) {
    state_ = State::Csi;
    phase_ = Phase::Leader;
    leader_.clear();
    intermediate_.clear();
    controls_.clear();
    argc_ = 0;
    rewrite_ = false;
    csi_in_block_ = true;
    csi_start_ = at;
}

void VtGuard::add_digit(unsigned char c) {
    if (argc_ > kMaxArgs) return;
    Arg& a = args_[size_t(argc_ - 1)];
    uint32_t v = (a.missing ? 0 : a.value) * 10 + uint32_t(c - '0');
    if (v > kMaxValue) {
        v = kMaxValue;
        rewrite_ = true;
    }
    a.value = v;
    a.missing = false;
}

void VtGuard::next_arg(bool more) {
    if (argc_ > kMaxArgs) return;
    if (argc_ == kMaxArgs) {
        argc_ = kMaxArgs + 1;  // the rest is dropped
        rewrite_ = true;
        return;
    }
    args_[size_t(argc_ - 1)].more = more;
    args_[size_t(argc_++)] = {0, true, false};
}

std::string VtGuard::canonical_csi() const {
    std::string s = "[" + leader_;
    int count = argc_ < kMaxArgs ? argc_ : kMaxArgs;
    for (int k = 0; k < count; ++k) {
        const Arg& a = args_[size_t(k)];
        if (!a.missing) s += std::to_string(a.value);
        if (k + 1 < count) s += a.more ? ':' : ';';
    }
    return s + intermediate_;
}

void VtGuard::finish_csi(std::string_view in, size_t at, Ending ending, Sink& sink) {
    state_ = State::Normal;
    char final = ending == Ending::Final ? in[at] : 0;
    bool plain = leader_.empty() && intermediate_.empty();
    bool repeat = plain && final == 'b';
    bool restore = leader_ == "?" && intermediate_.empty() && final == 'l' && argc_ >= 1 && !args_[0].missing &&
                   (args_[0].value == 1048 || args_[0].value == 1049);
    if (!rewrite_ && !repeat && !restore) return;  // passed on as it came

    detach_csi(in, at, sink);
    std::string seq;
    if (repeat && !sink.may_repeat())
        seq = "[?b";  // a sequence libvterm ignores, to leave the escape it is in
    else
        seq = canonical_csi() + (ending == Ending::Cancel ? std::string() : std::string(1, in[at]));
    sink.bytes(seq);
    passed_ = ending == Ending::Cancel ? at : at + 1;
    if (restore) sink.cursor_restored();
}

void VtGuard::detach_csi(std::string_view in, size_t at, Sink& sink) {
    if (csi_in_block_) cut(in, csi_start_, sink);
    if (!controls_.empty()) sink.bytes(controls_);  // libvterm runs them inside the CSI anyway
    controls_.clear();
    csi_in_block_ = false;
    rewrite_ = true;
    passed_ = at;
}

void VtGuard::cut(std::string_view in, size_t to, Sink& sink) {
    if (to > passed_) sink.bytes(in.substr(passed_, to - passed_));
    if (to > passed_) passed_ = to;
}

void VtGuard::cut_text(std::string_view in, size_t to, Sink& sink) {
    if (!text_only_) return cut(in, to, sink);
    if (to > passed_) sink.text(in.substr(passed_, to - passed_));
    if (to > passed_) passed_ = to;
}

void VtGuard::string_cancelled() {
    if (state_ == State::String) state_ = State::Normal;
    if (state_ == State::EscInString) enter_escape();  // its ESC is written again by reentry()
}

std::string VtGuard::reentry() const {
    if (state_ == State::Esc) return "\x1b" + esc_intermediates_;
    if (state_ == State::Csi) return "\x1b";
    return {};
}

}  // namespace term
