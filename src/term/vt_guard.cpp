#include "term/vt_guard.h"

#include <algorithm>
#include <cstring>

#include "term/clusters.h"
#include "term/combining.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace term {

namespace {
constexpr unsigned char kEsc = 0x1B, kCan = 0x18, kSub = 0x1A, kBel = 0x07, kDel = 0x7F;
constexpr size_t kMaxMarks = 15;        // libvterm keeps 15 leader and 15 intermediate bytes
constexpr size_t kMaxControls = 4096;   // controls inside one CSI kept for a rewrite
// The status requests libvterm answers without harm: SGR, top/bottom and left/right margins,
// cursor style, protection. The longest is four bytes.
constexpr std::string_view kAnsweredRequests[] = {"$qm", "$qr", "$qs", "$q q", "$q\"q"};
constexpr size_t kMaxRequest = 4;

bool is_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }
bool is_printable_ascii(unsigned char c) { return c >= 0x20 && c < kDel; }

// The length of the UTF-8 sequence a lead byte starts, as libvterm reads it (up to six bytes);
// 0 for a byte that starts none.
size_t sequence_length(unsigned char c) {
    if (c < 0xC0) return 0;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    return c < 0xFE ? 6 : 0;
}

uint32_t lead_bits(unsigned char c, size_t length) { return c & (0x7Fu >> length); }

// The code point libvterm makes of a complete sequence, as far as the guard tells characters
// apart: an overlong form is U+FFFD. (So are surrogates and U+FFFE/U+FFFF, neither marks nor
// controls as they stand.)
uint32_t decoded(uint32_t cp, size_t length) {
    constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    return cp < kShortest[length] ? 0xFFFD : cp;
}

// The first ESC or non-ASCII byte of b[i, n), or n: 16 bytes at a time, as text runs between
// sequences are short.
size_t next_esc_or_high(const char* b, size_t i, size_t n) {
#if defined(__SSE2__)
    const __m128i esc = _mm_set1_epi8(char(kEsc));
    auto marks = [&](const char* at) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, esc), v)));
    };
    for (; i + 16 <= n; i += 16)
        if (unsigned m = marks(b + i)) return i + size_t(__builtin_ctz(m));
    if (i < n && n >= 16) {
        // The last 16 bytes of the block, without those already looked at.
        unsigned m = marks(b + n - 16) >> (16 - (n - i));
        return m ? i + size_t(__builtin_ctz(m)) : n;
    }
#endif
    for (; i < n; ++i)
        if (b[i] == char(kEsc) || static_cast<unsigned char>(b[i]) >= 0x80) return i;
    return n;
}
}  // namespace

void VtGuard::filter(std::string_view in, Sink& sink) {
    const size_t n = in.size();
    if (n == 0) return;
    passed_ = 0;
    text_only_ = state_ == State::Normal;
    csi_in_block_ = false;
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (state_) {
            case State::Normal:
                if (!held_len_) {
                    i = scan_ground(in, i, sink);
                } else if (c == kEsc) {
                    i = ground_escape(in, i, sink);
                } else if (c < 0x20 || c == kDel) {
                    ++i;  // not text: UTF-8 decoding waits for the next text byte
                } else if (is_continuation(c)) {
                    cut(in, i, sink);
                    passed_ = ++i;
                    held_[held_len_++] = char(c);
                    held_cp_ = held_cp_ << 6 | (c & 0x3Fu);
                    if (held_len_ == held_length_) {
                        if (keep(decoded(held_cp_, held_length_))) sink.bytes(std::string_view(held_.data(), held_len_));
                        held_len_ = 0;
                    }
                } else {
                    // Cut short: libvterm draws U+FFFD for the held bytes, and reads this one afresh.
                    cut(in, i, sink);
                    sink.bytes(std::string_view(held_.data(), held_len_));
                    held_len_ = 0;
                    marks_ = 0;
                }
                break;
            case State::Esc:
                ++i;
                if (c == 0 || c == kDel || (c < 0x20 && c != kEsc && c != kCan && c != kSub)) break;
                if (c == kCan || c == kSub) {
                    to_ground(in, i, sink);
                } else if (c == kEsc) {
                    enter_escape();
                } else if (c == '[') {
                    start_csi(i - 1);
                } else if (c == 'P' || c == ']') {
                    state_ = State::String;
                    dcs_ = c == 'P';
                    if (dcs_) {
                        cut(in, i, sink);
                        dcs_text_.clear();
                        dcs_long_ = false;
                    }
                } else if (c >= 0x20 && c <= 0x2F) {
                    if (esc_intermediates_.size() < kMaxMarks) esc_intermediates_ += char(c);
                } else if (c < 0x80) {
                    if (c == '8' && esc_intermediates_ == "#") {
                        cut(in, i - 1, sink);
                        sink.screen_alignment(in.substr(i - 1, 1));
                        passed_ = i;
                    }
                    to_ground(in, i, sink);  // an escape or a C1 control
                    if (c == '8' && esc_intermediates_.empty()) sink.cursor_restored();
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
                if (dcs_) hold_dcs(in, j, sink);
                if (j == n) break;
                if (in[j] == char(kEsc)) {
                    // libvterm misreads the string's length when ESC and '\\' reach it in two writes or
                    // with a control between them: the ESC waits for the byte that decides.
                    cut(in, j, sink);
                    passed_ = i;
                    state_ = State::EscInString;
                    controls_.clear();
                } else if (dcs_ && in[j] == char(kBel)) {
                    end_dcs("\x07", sink);
                    passed_ = i;
                    to_ground(in, i, sink);
                } else {
                    to_ground(in, i, sink);
                }
                break;
            }
            case State::EscInString:
                if (c == '\\') {
                    if (dcs_)
                        end_dcs("\x1b\\", sink);
                    else
                        sink.bytes("\x1b\\");
                    passed_ = ++i;
                    if (!controls_.empty()) sink.bytes(controls_);  // run after the string, not inside it
                    to_ground(in, i, sink);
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

void VtGuard::watch(std::string_view finals) {
    watched_.fill(false);
    for (char f : finals) watched_[uint8_t(f) & 0x7F] = true;
}

size_t VtGuard::scan_ground(std::string_view in, size_t i, Sink& sink) {
    const char* b = in.data();
    const size_t n = in.size();
    for (;;) {
        const size_t from = i;
        i = next_esc_or_high(b, i, n);
        // A character of the ASCII run draws a glyph of its own: the marks after it start afresh.
        if (marks_ && std::any_of(b + from, b + i, [](char c) { return is_printable_ascii(uint8_t(c)); })) marks_ = 0;
        if (i == n) return n;
        if (b[i] == char(kEsc)) {
            i = ground_escape(in, i, sink);
            if (state_ != State::Normal) return i;
            continue;
        }
        // A run of non-ASCII characters, one UTF-8 sequence at a time.
        do {
            const size_t at = i;
            const unsigned char lead = static_cast<unsigned char>(b[at]);
            const size_t length = sequence_length(lead);
            if (!length) {  // a stray byte: libvterm draws U+FFFD
                marks_ = 0;
                ++i;
                continue;
            }
            uint32_t cp = lead_bits(lead, length);
            size_t end = at + 1;
            const size_t limit = std::min(n, at + length);
            while (end < limit && is_continuation(static_cast<unsigned char>(b[end])))
                cp = cp << 6 | (static_cast<unsigned char>(b[end++]) & 0x3Fu);
            if (end == at + length) {
                if (!keep(decoded(cp, length))) {
                    cut_text(in, at, sink);
                    passed_ = end;
                }
                i = end;
            } else if (end < n && b[end] != char(kDel) && static_cast<unsigned char>(b[end]) >= 0x20) {
                marks_ = 0;  // cut short by a character: libvterm draws U+FFFD, then reads that one afresh
                i = end;
            } else {
                // What follows decides what the sequence is: it is held until the next text byte.
                cut_text(in, at, sink);
                std::copy(b + at, b + end, held_.begin());
                held_len_ = end - at;
                held_length_ = length;
                held_cp_ = cp;
                passed_ = end;
                return end;
            }
        } while (i < n && static_cast<unsigned char>(b[i]) >= 0x80);
    }
}

bool VtGuard::keep(uint32_t cp) {
    if (cp >= 0x80 && cp <= 0x9F) return false;  // a C1 control libvterm would misplace
    if (!is_combining(cp)) {
        marks_ = 0;
        return true;
    }
    if (marks_ >= Clusters::kMaxMarks) return false;
    ++marks_;
    return true;
}

size_t VtGuard::ground_escape(std::string_view in, size_t esc, Sink& sink) {
    const size_t end = plain_csi_end(in, esc);
    if (!end) {
        enter_escape();
        return esc + 1;
    }
    if (watched_[uint8_t(in[end - 1])]) {
        cut_text(in, esc, sink);
        plain_.bytes = in.substr(esc, end - esc);
        sink.plain_csi(plain_);  // passed on as it is
        passed_ = end;
        text_only_ = true;
    } else if (!text_only_) {
        cut(in, esc, sink);  // the CSI starts a run that is all ground again
        text_only_ = true;
    }
    return end;
}

size_t VtGuard::plain_csi_end(std::string_view in, size_t esc) {
    // Most output is short, complete CSIs (colours, moves): one tight look decides.
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    size_t j = esc + 1;
    if (j + 1 >= n || p[j] != '[') return 0;
    ++j;
    char leader = 0;
    if (p[j] >= 0x3C && p[j] <= 0x3F) leader = char(p[j++]);
    int count = 0;
    bool sub = false;
    size_t start;
    for (;;) {
        start = j;
        unsigned value = 0, d;
        while (j < n && (d = unsigned(p[j]) - '0') <= 9) {
            value = value * 10 + d;
            ++j;
        }
        if (j - start > 4 || j >= n) return 0;  // may pass the cap, or ends in a later block
        if (p[j] != ';' && p[j] != ':') {
            if (count > 0 || j > start) {
                plain_.values[size_t(count)] = uint16_t(value);
                plain_.sub[size_t(count++)] = sub;
            }
            break;
        }
        if (count == kMaxArgs - 1) return 0;  // a 17th argument follows
        plain_.values[size_t(count)] = uint16_t(value);
        plain_.sub[size_t(count++)] = sub;
        sub = p[j++] == ':';
    }
    const unsigned char final = p[j];
    if (final < 0x40 || final > 0x7E) return 0;
    if ((!leader && (final == 'b' || final == 's' || final == 'u')) || (final == 'l' && leader == '?'))
        return 0;  // need a look
    plain_.leader = leader;
    plain_.count = count;
    return j + 1;
}

void VtGuard::to_ground(std::string_view in, size_t at, Sink& sink) {
    state_ = State::Normal;
    cut(in, at, sink);
    text_only_ = true;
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
    bool save = plain && final == 's';
    bool restore_csi = plain && final == 'u';
    bool restore = restore_csi || (leader_ == "?" && intermediate_.empty() && final == 'l' && argc_ >= 1 &&
                                   !args_[0].missing && (args_[0].value == 1048 || args_[0].value == 1049));
    if (!rewrite_ && !repeat && !restore && !save) {  // passed on as it came
        if (ending != Ending::Cancel) to_ground(in, at + 1, sink);
        return;
    }

    detach_csi(in, at, sink);
    std::string seq;
    if (repeat && !sink.may_repeat())
        seq = "[?b";  // a sequence libvterm ignores, to leave the escape it is in
    else if (restore_csi)  // margins_mode() may write sequences of its own: ESC starts ours afresh
        seq = "\x1b" "8";
    else if (save && !sink.margins_mode())
        seq = "\x1b" "7";
    else if (save)
        seq = "\x1b" + canonical_csi() + 's';
    else
        seq = canonical_csi() + (ending == Ending::Cancel ? std::string() : std::string(1, in[at]));
    sink.bytes(seq);
    passed_ = ending == Ending::Cancel ? at : at + 1;
    text_only_ = ending != Ending::Cancel;
    if (restore) sink.cursor_restored();
}

void VtGuard::hold_dcs(std::string_view in, size_t to, Sink& sink) {
    for (size_t k = passed_; k < to; ++k) {
        const unsigned char c = static_cast<unsigned char>(in[k]);
        if (c == 0 || c == kDel) continue;  // not part of the text for libvterm either
        if (c < 0x20) {
            sink.bytes(in.substr(k, 1));  // libvterm runs controls inside a string
        } else if (dcs_text_.size() < kMaxRequest) {
            dcs_text_ += char(c);
        } else {
            dcs_long_ = true;
        }
    }
    passed_ = to;
}

void VtGuard::end_dcs(std::string_view terminator, Sink& sink) {
    // libvterm acts on no other DCS than status requests.
    const bool answered = !dcs_long_ && std::find(std::begin(kAnsweredRequests), std::end(kAnsweredRequests),
                                                  dcs_text_) != std::end(kAnsweredRequests);
    sink.bytes((answered ? dcs_text_ : std::string()) + std::string(terminator));
    if (!answered && dcs_text_.starts_with("$q")) sink.reply("\x1bP0$r\x1b\\");  // not a valid request
    dcs_ = false;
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
    if (to > passed_) sink.plain(in.substr(passed_, to - passed_));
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
