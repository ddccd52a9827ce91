/*
 * Computes and draws the connector lines from a team lead's card to its members' cards. team_paths
 * picks a vertical or horizontal elbow layout from where the members lie on average and routes
 * each member through a shared midline; rounded then smooths the two bends. draw_team draws idle
 * links first and working ones on top, with a faint halo and moving dashes: dashes splits a path
 * into runs and dash_offset shifts them over time. paths.paths holds one path for each member, in
 * the same order as `members`.
 */
#include "app/board/team_lines.h"

#include <algorithm>
#include <cmath>

namespace app::board {

namespace {

ImVec2 centre(const gui::Rect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
float length(ImVec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
ImVec2 sub(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }
ImVec2 lerp(ImVec2 a, ImVec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
ImVec2 unit(ImVec2 v) {
    float l = length(v);
    // A zero vector is returned unchanged rather than divided by zero.
    return l > 0 ? ImVec2{v.x / l, v.y / l} : v;
}

// The path S, bend, bend, E with both inner corners rounded and near-duplicate points dropped.
std::vector<ImVec2> rounded(const ImVec2 (&p)[4], float zoom) {
    std::vector<ImVec2> out{p[0]};
    // The corner radius follows the zoom (14 × zoom) but stays between 4 and 14.
    float limit = std::clamp(zoom * 14, 4.0f, 14.0f);
    for (int i = 1; i <= 2; ++i) {
        ImVec2 a = p[i - 1], c = p[i], b = p[i + 1];
        // The radius is also at most half of each adjoining leg, so the two corners on the middle
        // leg cannot overlap. A leg 10 long allows a radius of at most 5.
        float r = std::min({limit, length(sub(c, a)) / 2, length(sub(b, c)) / 2});
        // A radius under 0.5 keeps the sharp corner.
        if (r < 0.5f) {
            out.push_back(c);
            continue;
        }
        ImVec2 in = unit(sub(c, a)), outv = unit(sub(b, c));
        ImVec2 from{c.x - in.x * r, c.y - in.y * r}, to{c.x + outv.x * r, c.y + outv.y * r};
        // Seven samples of a quadratic Bézier curve, with the corner as its control point and
        // points r before and after the corner as its ends.
        for (int k = 0; k <= 6; ++k) {
            float t = float(k) / 6;
            out.push_back(lerp(lerp(from, c, t), lerp(c, to, t), t));
        }
    }
    out.push_back(p[3]);
    std::vector<ImVec2> kept;
    // Points closer than 0.1 to the previous one are dropped. These come from zero-length legs,
    // for example when a member lines up with the lead.
    for (ImVec2 q : out)
        if (kept.empty() || length(sub(q, kept.back())) >= 0.1f) kept.push_back(q);
    return kept;
}

}  // namespace

TeamPaths team_paths(const gui::Rect& lead, const std::vector<TeamMember>& members, float zoom) {
    TeamPaths result;
    if (members.empty()) return result;
    ImVec2 mean{0, 0};
    for (const TeamMember& m : members) {
        ImVec2 c = centre(m.rect);
        mean.x += c.x;
        mean.y += c.y;
    }
    mean.x /= float(members.size());
    mean.y /= float(members.size());
    ImVec2 lc = centre(lead);
    float dx = mean.x - lc.x, dy = mean.y - lc.y;
    // The layout is vertical when the vertical offset is at least 0.6 of the horizontal one: dx =
    // 100, dy = 70 gives 70 ≥ 60.
    bool vertical = std::fabs(dy) >= 0.6f * std::fabs(dx);
    std::vector<ImVec2> ends;
    if (vertical) {
        // dy = +0 counts as down.
        bool down = !std::signbit(dy);
        result.start = {lc.x, down ? lead.y1 : lead.y0};
        for (const TeamMember& m : members) ends.push_back({centre(m.rect).x, down ? m.rect.y0 : m.rect.y1});
        // e is the member edge nearest the lead, and mid lies halfway to it, so the shared
        // crossbar sits in the gap before every member. Start 200 with ends 300 and 340 gives mid
        // = 250.
        float e = ends[0].y;
        for (ImVec2 p : ends) e = down ? std::min(e, p.y) : std::max(e, p.y);
        float mid = result.start.y + (e - result.start.y) / 2;
        for (ImVec2 p : ends) {
            ImVec2 pts[4] = {result.start, {result.start.x, mid}, {p.x, mid}, p};
            result.paths.push_back(rounded(pts, zoom));
        }
    } else {
        bool right = !std::signbit(dx);
        result.start = {right ? lead.x1 : lead.x0, lc.y};
        for (const TeamMember& m : members) ends.push_back({right ? m.rect.x0 : m.rect.x1, centre(m.rect).y});
        float e = ends[0].x;
        for (ImVec2 p : ends) e = right ? std::min(e, p.x) : std::max(e, p.x);
        float mid = result.start.x + (e - result.start.x) / 2;
        for (ImVec2 p : ends) {
            ImVec2 pts[4] = {result.start, {mid, result.start.y}, {mid, p.y}, p};
            result.paths.push_back(rounded(pts, zoom));
        }
    }
    return result;
}

float dash_offset(float t, float zoom) {
    // The period is 14k, which matches draw_team's 8k dash plus 6k gap. The pattern advances 40k
    // points per second.
    float k = std::max(zoom, 0.5f), period = 14 * k;
    float travelled = std::fmod(k * t * 40, period);
    // fmod keeps the sign of t, so a negative time is folded into [0, period).
    if (travelled < 0) travelled += period;
    float off = period - travelled;
    // When travelled is 0, off equals the period; it is folded back to 0 so the result stays in
    // [0, period).
    return off >= period ? off - period : off;
}

std::vector<std::vector<ImVec2>> dashes(const std::vector<ImVec2>& path, float dash, float gap, float offset) {
    std::vector<std::vector<ImVec2>> runs;
    float period = dash + gap;
    // A NaN or non-positive dash or period fails these tests and yields no runs.
    if (path.size() < 2 || !(dash > 0) || !(period > 0)) return runs;
    float phase = std::fmod(offset, period);
    if (phase < 0) phase += period;
    bool on = phase < dash;
    // With dash 8, gap 6 and offset 3, the path starts 3 into a dash: 5 points on, then 6 off,
    // then 8 on.
    float left = on ? dash - phase : period - phase;  // distance until the pattern switches
    if (on) runs.push_back({path[0]});
    for (std::size_t i = 1; i < path.size(); ++i) {
        ImVec2 a = path[i - 1], b = path[i];
        float seg = length(sub(b, a)), done = 0;
        // `left` carries across segments, so a dash can span a bend. Each switch point is
        // interpolated along the current segment.
        while (seg - done > left) {
            done += left;
            ImVec2 p = lerp(a, b, done / seg);
            if (on)
                runs.back().push_back(p);
            else
                runs.push_back({p});
            on = !on;
            left = on ? dash : gap;
        }
        left -= seg - done;
        if (on) runs.back().push_back(b);
    }
    // A run that turned on exactly at the path's end holds a single point; it is dropped because a
    // polyline needs two.
    std::erase_if(runs, [](const std::vector<ImVec2>& r) { return r.size() < 2; });
    return runs;
}

bool draw_team(ImDrawList* dl, const gui::Rect& lead, const std::vector<TeamMember>& members, const theme::Theme& t,
               float time, float zoom) {
    if (members.empty()) return false;
    TeamPaths paths = team_paths(lead, members, zoom);
    // The stroke width is 2 × zoom, between 1.2 and 2.5.
    float w = std::clamp(2 * zoom, 1.2f, 2.5f);
    gui::Color idle = t.accent.scaled(0.5f), working = t.working.scaled(0.95f), halo = working.scaled(0.3f);
    float k = std::max(zoom, 0.5f), offset = dash_offset(time, zoom);
    bool any = false;
    // Idle links go in the first pass and working ones in the second, so animated links are drawn
    // over idle ones where the paths share a trunk.
    for (bool pass : {false, true}) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].working != pass) continue;
            const std::vector<ImVec2>& p = paths.paths[i];
            if (pass) {
                any = true;
                // The dim halo covers the whole path, and the dashes are drawn over it.
                dl->AddPolyline(p.data(), int(p.size()), halo.to_imgui(), ImDrawFlags_None, w);
                for (const auto& run : dashes(p, 8 * k, 6 * k, offset))
                    dl->AddPolyline(run.data(), int(run.size()), working.to_imgui(), ImDrawFlags_None, w);
            } else {
                dl->AddPolyline(p.data(), int(p.size()), idle.to_imgui(), ImDrawFlags_None, w);
            }
            dl->AddCircleFilled(p.back(), 1.8f * w, (pass ? working : idle).to_imgui());
        }
    }
    // The lead's dot takes the working colour when any member works; that same flag is returned.
    dl->AddCircleFilled(paths.start, 2 * w, (any ? working : idle).to_imgui());
    return any;
}

}  // namespace app::board
