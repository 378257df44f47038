// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "action.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "node.h"

namespace eng {

namespace {

// Frame times are sums of inexact binary fractions (1/30 s has no exact double), so a point in
// time counts as reached within a microsecond of it: a 1.3 s delay at 30 fps ends on frame 39,
// not 40. Every comparison of time against a mark goes through reached().
constexpr double kTimeTolerance = kTimeEpsilon;

bool reached(double time, double mark) {
    return time >= mark - kTimeTolerance;
}

// Too short to ever be seen running: done on the frame it starts.
bool instant(double seconds) {
    return reached(0, seconds);
}

// How far `now` is through the span [start, start + length], as a fraction in [0, 1].
double fractionOf(double now, double start, double length) {
    if (reached(now, start + length)) return 1;
    if (now <= start || instant(length)) return 0;
    return std::min(1.0, (now - start) / length);
}

// Complete cycles of `length` seconds in `now` seconds.
size_t cyclesDone(double now, double length) {
    size_t n = now > 0 ? static_cast<size_t>(now / length) : 0;
    if (reached(now, static_cast<double>(n + 1) * length)) ++n;
    return n;
}

// Exact at the end; past it (an overshooting ease) it carries on along the line.
float lerp(float a, float b, double t) {
    return t == 1 ? b : a + (b - a) * static_cast<float>(t);
}

uint8_t lerpChannel(uint8_t a, uint8_t b, double t) {
    if (t == 1) return b;
    const double v = std::lround(a + (static_cast<double>(b) - a) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// One axis of a relative change (move by, turn by) that stacks with others on the same node.
// While nothing else changes the axis it is set to start + delta * t, so it ends exactly on
// start + delta; otherwise only this action's increment is added to what the others did.
struct StackedAxis {
    float base = 0;    // the start, plus what others added meanwhile
    float last = 0;    // the value this action last set
    float offset = 0;  // delta * t as last applied

    StackedAxis() = default;
    explicit StackedAxis(float start) : base(start), last(start) {}

    float next(float current, float delta, double t) {
        const float want = delta * static_cast<float>(t);
        if (current == last) {
            last = base + want;
        } else {
            last = current + (want - offset);
            base = last - want;
        }
        offset = want;
        return last;
    }
};

double totalLength(const std::vector<FinitePtr>& steps) {
    double sum = 0;
    for (const auto& s : steps) {
        assert(s && "empty step in a sequence");
        sum += s->duration();
    }
    return sum;
}

double longest(const std::vector<FinitePtr>& actions) {
    double most = 0;
    for (const auto& a : actions) {
        assert(a && "empty action in a spawn");
        most = std::max(most, a->duration());
    }
    return most;
}

std::vector<FinitePtr> copies(const std::vector<FinitePtr>& actions) {
    std::vector<FinitePtr> out;
    out.reserve(actions.size());
    for (const auto& a : actions) out.push_back(a->copy());
    return out;
}

class Delay final : public FiniteAction {
public:
    using FiniteAction::FiniteAction;
    FinitePtr copy() const override { return std::make_shared<Delay>(duration()); }

private:
    void onUpdate(Node&, double) override {}
};

class Call final : public FiniteAction {
public:
    explicit Call(std::function<void()> fn) : FiniteAction(0), fn_(std::move(fn)) {}
    FinitePtr copy() const override { return std::make_shared<Call>(fn_); }

private:
    void onStart(Node&) override { fired_ = false; }
    void onUpdate(Node&, double t) override {
        // Once per run: an eased sequence may move back over this point and cross it again.
        if (t < 1 || fired_) return;
        fired_ = true;
        if (fn_) fn_();
    }

    std::function<void()> fn_;
    bool fired_ = false;
};

class Sequence final : public FiniteAction {
public:
    explicit Sequence(std::vector<FinitePtr> steps)
        : FiniteAction(totalLength(steps)), steps_(std::move(steps)) {
        ends_.reserve(steps_.size());
        double end = 0;
        for (const auto& s : steps_) ends_.push_back(end += s->duration());
    }
    FinitePtr copy() const override { return std::make_shared<Sequence>(copies(steps_)); }
    void cancel() override {
        FiniteAction::cancel();
        for (auto& s : steps_) s->cancel();
    }

private:
    void onStart(Node&) override {
        at_ = 0;
        for (auto& s : steps_) s->reset();
    }

    void onUpdate(Node& target, double t) override {
        const size_t n = steps_.size();
        const double now = t * duration();
        // The step `now` falls in: every earlier end reached, its own not (n once all are done).
        size_t k = at_;
        while (k < n && reached(now, ends_[k])) ++k;
        while (k > 0 && !reached(now, ends_[k - 1])) --k;

        if (k >= at_) {
            // Finish what was passed, in order; instant steps all run here, in this frame.
            for (size_t i = at_; i < k; ++i) steps_[i]->update(target, 1);
        } else {
            // Moved back (a bouncing ease): undo the later steps, latest first.
            for (size_t i = std::min(at_, n - 1); i > k; --i) steps_[i]->update(target, 0);
        }
        at_ = k;
        if (k < n) {
            const double start = k ? ends_[k - 1] : 0;
            steps_[k]->update(target, fractionOf(now, start, steps_[k]->duration()));
        }
    }

    std::vector<FinitePtr> steps_;
    std::vector<double> ends_;  // seconds from the start of the sequence
    size_t at_ = 0;             // the step the last update fell in
};

class Spawn final : public FiniteAction {
public:
    explicit Spawn(std::vector<FinitePtr> actions)
        : FiniteAction(longest(actions)), actions_(std::move(actions)) {}
    FinitePtr copy() const override { return std::make_shared<Spawn>(copies(actions_)); }
    void cancel() override {
        FiniteAction::cancel();
        for (auto& a : actions_) a->cancel();
    }

private:
    void onStart(Node&) override {
        for (auto& a : actions_) a->reset();
        last_.assign(actions_.size(), -1);
    }

    void onUpdate(Node& target, double t) override {
        const double now = t * duration();
        for (size_t i = 0; i < actions_.size(); ++i) {
            // An action that is done stays untouched, so it does not fight later changes.
            const double f = fractionOf(now, 0, actions_[i]->duration());
            if (f == last_[i]) continue;
            last_[i] = f;
            actions_[i]->update(target, f);
        }
    }

    std::vector<FinitePtr> actions_;
    std::vector<double> last_;  // the fraction each action was last given
};

class Repeat final : public FiniteAction {
public:
    Repeat(size_t times, FinitePtr action)
        : FiniteAction(static_cast<double>(times) * action->duration()),
          times_(times),
          inner_(std::move(action)) {}
    FinitePtr copy() const override { return std::make_shared<Repeat>(times_, inner_->copy()); }
    void cancel() override {
        FiniteAction::cancel();
        inner_->cancel();
    }

private:
    void onStart(Node&) override {
        cycle_ = 0;
        inner_->reset();
    }

    void onUpdate(Node& target, double t) override {
        const double length = inner_->duration();
        const bool whole = instant(length);
        // The cycle `t` falls in (the last once all are done).
        const size_t want = whole ? (t >= 1 ? times_ - 1 : 0)
                                  : std::min(times_ - 1, cyclesDone(t * duration(), length));
        while (cycle_ < want) {
            inner_->update(target, 1);
            inner_->reset();
            ++cycle_;
        }
        // Moving back into an earlier cycle holds at the start of this one: a finished cycle
        // is not undone.
        const double f =
            whole ? (t >= 1 ? 1 : 0)
                  : fractionOf(t * duration(), static_cast<double>(cycle_) * length, length);
        inner_->update(target, f);
    }

    size_t times_;
    FinitePtr inner_;
    size_t cycle_ = 0;
};

class RepeatForever final : public Action {
public:
    explicit RepeatForever(FinitePtr action) : inner_(std::move(action)) {}
    ActionPtr clone() const override { return std::make_shared<RepeatForever>(inner_->copy()); }
    void cancel() override {
        Action::cancel();
        inner_->cancel();
    }

    std::optional<double> step(Node& target, double dt) override {
        if (cancelled()) return 0.0;
        double left = dt;
        for (;;) {
            const auto rest = inner_->step(target, left);
            if (cancelled()) return 0.0;
            if (!rest) return std::nullopt;
            inner_->reset();
            // A cycle of no length would never use up the frame: once a frame is enough.
            if (instant(inner_->duration()) || *rest <= 0) return std::nullopt;
            left = *rest;
        }
    }

private:
    FinitePtr inner_;
};

class MoveBy final : public FiniteAction {
public:
    MoveBy(double seconds, Vec2 delta) : FiniteAction(seconds), delta_(delta) {}
    FinitePtr copy() const override { return std::make_shared<MoveBy>(duration(), delta_); }

private:
    void onStart(Node& target) override {
        x_ = StackedAxis{target.position().x};
        y_ = StackedAxis{target.position().y};
    }
    void onUpdate(Node& target, double t) override {
        const Vec2 at = target.position();
        target.setPosition(x_.next(at.x, delta_.x, t), y_.next(at.y, delta_.y, t));
    }

    Vec2 delta_;
    StackedAxis x_, y_;
};

class MoveTo final : public FiniteAction {
public:
    MoveTo(double seconds, Vec2 to) : FiniteAction(seconds), to_(to) {}
    FinitePtr copy() const override { return std::make_shared<MoveTo>(duration(), to_); }

private:
    void onStart(Node& target) override { from_ = target.position(); }
    void onUpdate(Node& target, double t) override {
        target.setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
    }

    Vec2 to_;
    Vec2 from_;
};

class ScaleTo final : public FiniteAction {
public:
    ScaleTo(double seconds, Vec2 to) : FiniteAction(seconds), to_(to) {}
    FinitePtr copy() const override { return std::make_shared<ScaleTo>(duration(), to_); }

private:
    void onStart(Node& target) override { from_ = {target.scaleX(), target.scaleY()}; }
    void onUpdate(Node& target, double t) override {
        target.setScale(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
    }

    Vec2 to_;
    Vec2 from_;
};

class RotateBy final : public FiniteAction {
public:
    RotateBy(double seconds, float degrees) : FiniteAction(seconds), delta_(degrees) {}
    FinitePtr copy() const override { return std::make_shared<RotateBy>(duration(), delta_); }

private:
    void onStart(Node& target) override { angle_ = StackedAxis{target.rotation()}; }
    void onUpdate(Node& target, double t) override {
        target.setRotation(angle_.next(target.rotation(), delta_, t));
    }

    float delta_;
    StackedAxis angle_;
};

class FadeTo final : public FiniteAction {
public:
    FadeTo(double seconds, uint8_t to) : FiniteAction(seconds), to_(to) {}
    FinitePtr copy() const override { return std::make_shared<FadeTo>(duration(), to_); }

private:
    void onStart(Node& target) override { from_ = target.opacity(); }
    void onUpdate(Node& target, double t) override {
        target.setOpacity(lerpChannel(from_, to_, t));
    }

    uint8_t to_;
    uint8_t from_ = 255;
};

class TintTo final : public FiniteAction {
public:
    TintTo(double seconds, Color3B to) : FiniteAction(seconds), to_(to) {}
    FinitePtr copy() const override { return std::make_shared<TintTo>(duration(), to_); }

private:
    void onStart(Node& target) override { from_ = target.color(); }
    void onUpdate(Node& target, double t) override {
        target.setColor({lerpChannel(from_.r, to_.r, t), lerpChannel(from_.g, to_.g, t),
                         lerpChannel(from_.b, to_.b, t)});
    }

    Color3B to_;
    Color3B from_;
};

class Eased final : public FiniteAction {
public:
    Eased(Ease curve, FinitePtr action)
        : FiniteAction(action->duration()), curve_(curve), inner_(std::move(action)) {}
    FinitePtr copy() const override { return std::make_shared<Eased>(curve_, inner_->copy()); }
    void cancel() override {
        FiniteAction::cancel();
        inner_->cancel();
    }

private:
    void onStart(Node&) override { inner_->reset(); }
    void onUpdate(Node& target, double t) override {
        // Linear keeps the double fraction: no float rounding on long sequences.
        inner_->update(target, curve_ == Ease::Linear ? t : ease(curve_, static_cast<float>(t)));
    }

    Ease curve_;
    FinitePtr inner_;
};

}  // namespace

FiniteAction::FiniteAction(double seconds) : duration_(seconds) {
    assert(seconds >= 0 && std::isfinite(seconds) && "an action needs a length in seconds");
}

std::optional<double> FiniteAction::step(Node& target, double dt) {
    if (cancelled()) return 0.0;
    elapsed_ += dt;
    const bool done = reached(elapsed_, duration_);
    update(target, done ? 1.0 : elapsed_ / duration_);
    if (cancelled()) return 0.0;  // stopped from inside: nothing more to hand on
    if (!done) return std::nullopt;
    return std::max(0.0, elapsed_ - duration_);
}

void FiniteAction::update(Node& target, double t) {
    // Cancelling reaches every action inside a container, so this one check stops the rest of
    // a frame too when a callback stops its own node.
    if (cancelled()) return;
    if (!started_) {
        started_ = true;
        onStart(target);
    }
    onUpdate(target, t);
}

void FiniteAction::reset() {
    started_ = false;
    elapsed_ = 0;
}

FinitePtr delay(double seconds) {
    return std::make_shared<Delay>(seconds);
}

FinitePtr call(std::function<void()> fn) {
    return std::make_shared<Call>(std::move(fn));
}

FinitePtr sequence(std::vector<FinitePtr> steps) {
    return std::make_shared<Sequence>(std::move(steps));
}

FinitePtr spawn(std::vector<FinitePtr> actions) {
    return std::make_shared<Spawn>(std::move(actions));
}

FinitePtr repeat(int times, FinitePtr action) {
    assert(times > 0 && action);
    return std::make_shared<Repeat>(static_cast<size_t>(times), std::move(action));
}

ActionPtr repeatForever(FinitePtr action) {
    assert(action);
    return std::make_shared<RepeatForever>(std::move(action));
}

FinitePtr moveBy(double seconds, Vec2 delta) {
    return std::make_shared<MoveBy>(seconds, delta);
}

FinitePtr moveTo(double seconds, Vec2 position) {
    return std::make_shared<MoveTo>(seconds, position);
}

FinitePtr scaleTo(double seconds, float scale) {
    return std::make_shared<ScaleTo>(seconds, Vec2{scale, scale});
}

FinitePtr scaleTo(double seconds, Vec2 scale) {
    return std::make_shared<ScaleTo>(seconds, scale);
}

FinitePtr rotateBy(double seconds, float degrees) {
    return std::make_shared<RotateBy>(seconds, degrees);
}

FinitePtr fadeIn(double seconds) {
    return fadeTo(seconds, 255);
}

FinitePtr fadeOut(double seconds) {
    return fadeTo(seconds, 0);
}

FinitePtr fadeTo(double seconds, uint8_t opacity) {
    return std::make_shared<FadeTo>(seconds, opacity);
}

FinitePtr tintTo(double seconds, Color3B color) {
    return std::make_shared<TintTo>(seconds, color);
}

FinitePtr eased(Ease curve, FinitePtr action) {
    assert(action);
    return std::make_shared<Eased>(curve, std::move(action));
}

}  // namespace eng
