/*
 * Follows a terminal's output just far enough to track the modes that shape input and display:
 * cursor keys, mouse protocol and encoding, bracketed paste, dim text, the window title and
 * scrollback clears. scan() is a resumable state machine: state_, the CSI parameters and osc_
 * persist between calls, so a sequence split across reads completes on a later call. It returns at
 * the first event with pos just past the byte that ended it, so the caller calls again from pos
 * until it gets None. csi() feeds a sequence already parsed elsewhere through the same
 * finish_csi().
 */
#include "term/mode_sniffer.h"

#include <cstdint>
#include <cstring>

namespace term {

namespace {
constexpr unsigned char ESC = 0x1B, BEL = 0x07, CAN = 0x18, SUB = 0x1A;
// Once a parameter reaches this, further digits are ignored, so it cannot overflow: 1048576
// followed by more digits stays 1048576.
constexpr unsigned kParamMax = 1u << 20;

template <class T>
bool assign(T& field, T value) {
    // Reports whether the value changed, which decides whether an event is returned.
    bool changed = field != value;
    field = value;
    return changed;
}

// The mouse protocol and encoding are one setting each: the last one switched on wins,
// and switching off the active one leaves none.
template <class T>
bool switch_setting(T& field, T value, bool on) {
    if (on) return assign(field, value);
    // Example: with ButtonMotion active, "?1000l" turns off PressRelease, which is not active, so
    // nothing changes and false is returned.
    return field == value ? assign(field, T{}) : false;
}
}  // namespace

ModeSniffer::Event ModeSniffer::scan(std::string_view b, size_t& pos) {
    const size_t n = b.size();
    while (pos < n) {
        unsigned char c;
        switch (state_) {
            case State::Ground: {
                // Plain text is skipped in one memchr up to the next ESC.
                const void* esc = memchr(b.data() + pos, ESC, n - pos);
                if (!esc) {
                    pos = n;
                    return Event::None;
                }
                pos = size_t(static_cast<const char*>(esc) - b.data()) + 1;
                state_ = State::Escape;
                break;
            }
            case State::Escape:
                c = b[pos++];
                if (c == '[') {
                    start_csi();
                } else if (c == ']') {
                    state_ = State::Osc;
                    osc_.clear();
                } else if (c == 'P' || c == '_' || c == '^' || c == 'X') {
                    state_ = State::String;
                } else if (c == 'c') {
                    state_ = State::Ground;
                    reset();
                    return Event::Reset;
                } else if (c >= 0x20 && c <= 0x2F) {
                    state_ = State::EscapeIntermediate;
                } else if (c == CAN || c == SUB) {
                    state_ = State::Ground;
                } else if (c != ESC && c >= 0x20) {
                    state_ = State::Ground;
                }
                break;
            case State::EscapeIntermediate:
                c = b[pos++];
                if (c == ESC)
                    state_ = State::Escape;
                else if (c >= 0x30 || c == CAN || c == SUB)
                    state_ = State::Ground;
                break;
            case State::Csi:
                c = b[pos++];
                if (c >= '0' && c <= '9') {
                    add_digit(c);
                    // The rest of the number at once: most of a CSI is digits.
                    while (pos < n && b[pos] >= '0' && b[pos] <= '9') add_digit(uint8_t(b[pos++]));
                } else if (c == ';' || c == ':') {
                    next_param(c == ':');
                } else if (c >= 0x3C && c <= 0x3F) {
                    // A leader counts only before the first parameter.
                    if (count_ == 0) leader_ = char(c);
                } else if (c >= 0x20 && c <= 0x2F) {
                    intermediate_ = char(c);
                } else if (c >= 0x40 && c <= 0x7E) {
                    state_ = State::Ground;
                    // A sequence with more than kMaxParams parameters is dropped whole.
                    if (!overflow_) {
                        Event e = finish_csi(char(c));
                        if (e != Event::None) return e;
                    }
                } else if (c == ESC) {
                    state_ = State::Escape;
                } else if (c == CAN || c == SUB) {
                    state_ = State::Ground;
                }
                break;
            case State::Osc: {
                size_t start = pos;
                while (pos < n) {
                    c = b[pos];
                    if (c == BEL || c == ESC || c == CAN || c == SUB) break;
                    ++pos;
                }
                // osc_ keeps at most kMaxOsc bytes; the rest is read past but dropped, so a long
                // title is cut.
                size_t room = kMaxOsc > osc_.size() ? kMaxOsc - osc_.size() : 0;
                osc_.append(b.data() + start, std::min(room, pos - start));
                // The buffer ended inside the string: state stays Osc and the next call appends.
                if (pos == n) break;
                c = b[pos++];
                if (c == BEL) {
                    state_ = State::Ground;
                    Event e = finish_osc();
                    if (e != Event::None) return e;
                } else if (c == ESC) {
                    state_ = State::OscEscape;
                } else {
                    state_ = State::Ground;
                }
                break;
            }
            case State::OscEscape:
                if (b[pos] == '\\') {
                    ++pos;
                    state_ = State::Ground;
                    Event e = finish_osc();
                    if (e != Event::None) return e;
                } else {
                    state_ = State::Escape;  // an ESC that starts something new; the string is dropped
                }
                break;
            // DCS, APC, PM and SOS strings are skipped whole up to ESC.
            case State::String: {
                const void* esc = memchr(b.data() + pos, ESC, n - pos);
                if (!esc) {
                    pos = n;
                    return Event::None;
                }
                pos = size_t(static_cast<const char*>(esc) - b.data()) + 1;
                state_ = State::StringEscape;
                break;
            }
            case State::StringEscape:
                if (b[pos] == '\\') {
                    ++pos;
                    state_ = State::Ground;
                } else {
                    // The byte after the ESC is not consumed: Escape reads it as the start of a
                    // new sequence.
                    state_ = State::Escape;
                }
                break;
        }
    }
    return Event::None;
}

ModeSniffer::Event ModeSniffer::csi(const PlainCsi& csi) {
    state_ = State::Ground;
    const char final = csi.bytes.back();
    // SGR without a leader goes straight to sgr() without copying the parameters.
    if (final == 'm' && !csi.leader) return sgr(csi.values.data(), csi.sub.data(), csi.count);  // most of them
    leader_ = csi.leader;
    intermediate_ = 0;
    count_ = csi.count;
    for (int i = 0; i < count_; ++i) {
        params_[i] = csi.values[size_t(i)];
        sub_[i] = csi.sub[size_t(i)];
    }
    return finish_csi(final);
}

void ModeSniffer::start_csi() {
    state_ = State::Csi;
    leader_ = intermediate_ = 0;
    count_ = 0;
    overflow_ = false;
}

void ModeSniffer::open_params() {
    if (count_ == 0) {
        count_ = 1;
        params_[0] = 0;
        sub_[0] = false;
    }
}

void ModeSniffer::add_digit(unsigned char c) {
    open_params();
    unsigned& p = params_[count_ - 1];
    p = p >= kParamMax ? p : p * 10 + unsigned(c - '0');
}

void ModeSniffer::next_param(bool sub) {
    open_params();
    if (count_ < kMaxParams) {
        params_[count_] = 0;
        sub_[count_] = sub;
        ++count_;
    } else {
        overflow_ = true;
    }
}

ModeSniffer::Event ModeSniffer::finish_csi(char final) {
    // Each non-sub parameter of a DEC private set or reset is applied: "?1;2004h" turns on both,
    // and Modes is returned if either changed.
    if (leader_ == '?' && !intermediate_ && (final == 'h' || final == 'l')) {
        bool changed = false;
        for (int i = 0; i < count_; ++i)
            if (!sub_[i]) changed |= set_private_mode(params_[i], final == 'h') == Event::Modes;
        return changed ? Event::Modes : Event::None;
    }
    // Other leaders ("<", "=", ">", or "?" with other finals) change nothing here.
    if (leader_) return Event::None;
    if (!intermediate_ && final == 'm') return sgr(params_, sub_, count_);
    // CSI 3 J asks to clear the scrollback.
    if (!intermediate_ && final == 'J' && count_ >= 1 && params_[0] == 3) return Event::ClearScrollback;
    if (intermediate_ == '!' && final == 'p') {  // soft reset
        bool changed = assign(modes_.app_cursor, false);
        changed |= assign(dim_, false);
        return changed ? Event::Modes : Event::None;
    }
    return Event::None;
}

ModeSniffer::Event ModeSniffer::set_private_mode(unsigned mode, bool on) {
    bool changed = false;
    switch (mode) {
        case 1:
            changed = assign(modes_.app_cursor, on);
            break;
        case 9:
            changed = switch_setting(modes_.mouse, MouseProtocol::Press, on);
            break;
        case 1000:
            changed = switch_setting(modes_.mouse, MouseProtocol::PressRelease, on);
            break;
        case 1002:
            changed = switch_setting(modes_.mouse, MouseProtocol::ButtonMotion, on);
            break;
        case 1003:
            changed = switch_setting(modes_.mouse, MouseProtocol::AnyMotion, on);
            break;
        case 1005:
            changed = switch_setting(modes_.mouse_encoding, MouseEncoding::Utf8, on);
            break;
        case 1006:
            changed = switch_setting(modes_.mouse_encoding, MouseEncoding::Sgr, on);
            break;
        case 1015:
            changed = switch_setting(modes_.mouse_encoding, MouseEncoding::Urxvt, on);
            break;
        case 2004:
            changed = assign(modes_.bracketed_paste, on);
            break;
        default:
            break;
    }
    return changed ? Event::Modes : Event::None;
}

template <class Value>
ModeSniffer::Event ModeSniffer::sgr(const Value* params, const bool* sub, int count) {
    // Starts from the current dim state, so attributes that do not touch it keep it; "ESC[m" with
    // no parameters is a reset and clears it.
    bool dim = dim_;
    if (count == 0) dim = false;
    for (int i = 0; i < count; ++i) {
        if (sub[i]) continue;
        switch (params[i]) {
            case 0:
            // 0, 1 and 22 clear dim here; only 2 sets it.
            case 1:
            case 22:
                dim = false;
                break;
            case 2:
                dim = true;
                break;
            case 38:
            case 48:
            case 58:
                // Extended colours: their numbers are not attributes ("38;5;2" is colour 2, not dim).
                if (i + 1 < count && !sub[i + 1]) i += params[i + 1] == 5 ? 2 : params[i + 1] == 2 ? 4 : 1;
                break;
            default:
                break;
        }
    }
    // Dim is reported only when the result differs from the state before this sequence.
    return assign(dim_, dim) ? Event::Dim : Event::None;
}

ModeSniffer::Event ModeSniffer::finish_osc() {
    // Only OSC 0 and 2 carry a title: "2;notes" gives "notes"; other OSC numbers are ignored.
    if (osc_.size() >= 2 && (osc_[0] == '0' || osc_[0] == '2') && osc_[1] == ';') {
        title_ = osc_.substr(2);
        return Event::Title;
    }
    return Event::None;
}

void ModeSniffer::reset() {
    // A full reset restores every mode to its default except the alternate screen and cursor
    // visibility, which are carried over.
    bool alt = modes_.alt_screen, visible = modes_.cursor_visible;
    modes_ = Modes{};
    modes_.alt_screen = alt;
    modes_.cursor_visible = visible;
    dim_ = false;
}

}  // namespace term
