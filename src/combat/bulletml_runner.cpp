// The one file that sees the BulletML interpreter (libbulletml): its parser, its runner and
// its tree stay here, behind BulletMLScript and BulletMLActions.
#include "combat/bulletml_runner.h"

#include <bulletml/bulletmlerror.h>
#include <bulletml/bulletmlparser.h>
// clang-format off: the TinyXML parser's header needs the parser's before it
#include <bulletml/bulletmlparser-tinyxml.h>
// clang-format on
#include <bulletml/bulletmlrunner.h>
#include <bulletml/formula-variables.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

using Node = BulletMLNode;

// Stands in for a runner while the check evaluates repeat counts, so $rand reads its largest
// value and draws nothing from the game's random source.
class CheckRunner final : public BulletMLRunner {
public:
    explicit CheckRunner(BulletMLParser* parser) : BulletMLRunner(parser) {}
    double getBulletDirection() override { return 0.0; }
    double getAimDirection() override { return 0.0; }
    double getBulletSpeed() override { return 0.0; }
    double getDefaultSpeed() override { return 1.0; }
    double getRank() override { return 1.0; }
    void createSimpleBullet(double, double) override {}
    void createBullet(BulletMLState* state, double, double) override { delete state; }
    int getTurn() override { return 0; }
    void doVanish() override {}
    double getRand() override { return 1.0; }
};

// The checks made once at load, on what the top actions can reach. The interpreter would
// throw from run() on a ref to no label (leaking its repeat record on the way out), and never
// return from run() on a chain of actionRefs that comes back without a wait or on a huge
// repeat without one; a file with any of them is refused.
class TreeCheck {
public:
    explicit TreeCheck(BulletMLParser& parser) : parser_(parser) {}

    // Empty when the file passes, else what is wrong.
    std::string Problem() {
        try {
            for (Node* top : parser_.getTopActions()) Reach(top);
        } catch (const BulletMLError&) {
            return "a ref names no label";
        }
        for (Node* action : actions_) {
            if (ReachesItself(action)) return "an actionRef chain comes back to itself without a wait";
        }
        MaxParameters();
        CheckRunner runner(&parser_);
        Variables::rank = 1.0;
        Variables::runner = &runner;
        Variables::parameters = &parameters_;
        std::string problem;
        for (Node* action : actions_) {
            const double steps = Steps(action);
            if (!(steps <= BulletMLScript::kMaxStepsPerTurn)) {
                problem = "more than " + std::to_string(static_cast<int>(BulletMLScript::kMaxStepsPerTurn)) +
                          " steps in one turn without a wait";
                break;
            }
        }
        Variables::runner = nullptr;
        Variables::parameters = nullptr;
        return problem;
    }

private:
    static bool IsRef(Node* n) {
        const Node::Name name = n->getName();
        return name == Node::actionRef || name == Node::bulletRef || name == Node::fireRef;
    }

    // What a ref names; throws BulletMLError when no label has the name.
    Node* Target(Node* ref) {
        switch (ref->getName()) {
            case Node::actionRef: return parser_.getActionRef(ref->getRefID());
            case Node::bulletRef: return parser_.getBulletRef(ref->getRefID());
            default: return parser_.getFireRef(ref->getRefID());
        }
    }

    void Reach(Node* n) {
        if (!reached_.insert(n).second) return;
        if (n->getName() == Node::action) actions_.push_back(n);
        if (n->getName() == Node::param) params_.push_back(n);
        if (IsRef(n)) Reach(Target(n));
        for (auto it = n->childBegin(); it != n->childEnd(); ++it) Reach(*it);
    }

    // True when running `n` from its start can come back to an action on the way before any
    // wait. `waits_` remembers finished nodes: whether a wait ends their turn.
    bool ReachesItself(Node* n) {
        bool cycle = false;
        WaitsBefore(n, cycle);
        return cycle;
    }
    bool WaitsBefore(Node* n, bool& cycle) {
        if (auto done = waits_.find(n); done != waits_.end()) return done->second;
        if (!onPath_.insert(n).second) {
            cycle = true;
            return true;
        }
        bool waited = false;
        for (auto it = n->childBegin(); it != n->childEnd() && !waited && !cycle; ++it) {
            Node* child = *it;
            switch (child->getName()) {
                case Node::wait: waited = true; break;
                case Node::action:
                case Node::repeat: waited = WaitsBefore(child, cycle); break;
                case Node::actionRef: waited = WaitsBefore(Target(child), cycle); break;
                default: break;
            }
        }
        onPath_.erase(n);
        if (!cycle) waits_[n] = waited;
        return waited;
    }

    // Each param position's largest value, so a repeat count that reads a param is judged by
    // the largest value any ref passes there.
    void MaxParameters() {
        Variables::parameters = nullptr;
        CheckRunner runner(&parser_);
        Variables::runner = &runner;
        std::map<Node*, int> positions;
        for (Node* ref : reached_) {
            if (!IsRef(ref)) continue;
            int i = 0;
            for (auto it = ref->childBegin(); it != ref->childEnd(); ++it) {
                if ((*it)->getName() == Node::param) positions[*it] = i++;
            }
        }
        // $1 reads index 1: the interpreter leaves index 0 unused.
        for (Node* param : params_) {
            const int i = (positions.count(param) ? positions[param] : 0) + 1;
            if (static_cast<int>(parameters_.size()) <= i) parameters_.resize(i + 1, 1.0);
            parameters_[i] = std::max(parameters_[i], param->getValue());
        }
        Variables::runner = nullptr;
    }

    // The steps running `n` from its start takes until its first wait: a repeat without a
    // wait takes its count times its body, one with a wait its body once.
    double Steps(Node* n) {
        if (auto done = steps_.find(n); done != steps_.end()) return done->second;
        steps_[n] = 0.0;  // a node met again on its own path (after a wait) adds nothing
        double steps = 1.0;
        switch (n->getName()) {
            case Node::actionRef: steps = Steps(Target(n)); break;
            case Node::repeat: {
                Node* body = n->getChild(Node::action);
                if (!body) body = n->getChild(Node::actionRef);
                const double once = body ? Steps(body) : 1.0;
                Node* times = n->getChild(Node::times);
                const double count = times ? std::max(0.0, times->getValue()) : 0.0;
                bool cycle = false;
                steps = body && WaitsBefore(body, cycle) ? once : count * once;
                break;
            }
            case Node::action: {
                bool cycle = false;
                for (auto it = n->childBegin(); it != n->childEnd(); ++it) {
                    steps += Steps(*it);
                    if ((*it)->getName() == Node::wait) break;
                    const Node::Name name = (*it)->getName();
                    if ((name == Node::action || name == Node::repeat || name == Node::actionRef) &&
                        WaitsBefore(name == Node::actionRef ? Target(*it) : *it, cycle)) {
                        break;
                    }
                }
                break;
            }
            default: break;
        }
        steps_[n] = steps;
        return steps;
    }

    BulletMLParser& parser_;
    std::set<Node*> reached_;
    std::vector<Node*> actions_;
    std::vector<Node*> params_;
    std::vector<double> parameters_;
    std::map<Node*, bool> waits_;
    std::set<Node*> onPath_;
    std::map<Node*, double> steps_;
};

}  // namespace

void BulletMLBody::Move() {
    const double r = direction * kRadiansPerDegree;
    position.x += static_cast<float>((std::sin(r) * speed + speedX) * kBulletMLUnit);
    position.y += static_cast<float>((std::cos(r) * speed - speedY) * kBulletMLUnit);
}

struct BulletMLScript::Impl {
    // The parser keeps a pointer to this name and reads it on build(): it is declared first so
    // it outlives the parser.
    std::string path;
    std::unique_ptr<BulletMLParserTinyXML> parser;
};

BulletMLScript::BulletMLScript(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BulletMLScript::~BulletMLScript() = default;

const std::string& BulletMLScript::path() const { return impl_->path; }

std::shared_ptr<const BulletMLScript> BulletMLScript::Load(const std::filesystem::path& file, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->path = file.string();
    try {
        impl->parser = std::make_unique<BulletMLParserTinyXML>(impl->path.c_str());
        impl->parser->build();
        error = TreeCheck(*impl->parser).Problem();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) return nullptr;
    return std::shared_ptr<const BulletMLScript>(new BulletMLScript(std::move(impl)));
}

// The interpreter's runner, answering from the body and host of the turn being played.
class BulletMLActions::Impl final : public BulletMLRunner {
public:
    Impl(std::shared_ptr<const BulletMLScript> script, double rank)
        : BulletMLRunner(script->impl_->parser.get()), script_(std::move(script)), rank_(rank) {}
    // Takes `state` over (the interpreter frees it).
    Impl(std::shared_ptr<const BulletMLScript> script, double rank, BulletMLState* state)
        : BulletMLRunner(state), script_(std::move(script)), rank_(rank) {}

    void Play(BulletMLActions& owner, BulletMLBody& body, BulletMLHost& host) {
        owner_ = &owner;
        body_ = &body;
        host_ = &host;
        run();
        ++turn_;
    }
    const std::string& path() const { return script_->path(); }

    double getBulletDirection() override { return body_->direction; }
    double getAimDirection() override {
        const engine::Vector2 to = host_->AimPoint(body_->position) - body_->position;
        return std::atan2(static_cast<double>(to.x), static_cast<double>(to.y)) / kRadiansPerDegree;
    }
    double getBulletSpeed() override { return body_->speed; }
    double getDefaultSpeed() override { return 1.0; }
    double getRank() override { return rank_; }
    void createSimpleBullet(double direction, double speed) override {
        host_->Fire(Start(direction, speed), nullptr);
    }
    void createBullet(BulletMLState* state, double direction, double speed) override {
        std::unique_ptr<BulletMLActions> actions(new BulletMLActions(std::make_unique<Impl>(script_, rank_, state)));
        host_->Fire(Start(direction, speed), std::move(actions));
    }
    int getTurn() override { return turn_; }
    void doVanish() override { owner_->vanished_ = true; }
    void doChangeDirection(double direction) override { body_->direction = direction; }
    void doChangeSpeed(double speed) override { body_->speed = speed; }
    void doAccelX(double speedX) override { body_->speedX = speedX; }
    void doAccelY(double speedY) override { body_->speedY = speedY; }
    double getBulletSpeedX() override { return body_->speedX; }
    double getBulletSpeedY() override { return body_->speedY; }
    double getRand() override { return engine::Random::value(); }

private:
    BulletMLBody Start(double direction, double speed) const {
        BulletMLBody start;
        start.position = body_->position;
        start.direction = direction;
        start.speed = speed;
        return start;
    }

    std::shared_ptr<const BulletMLScript> script_;
    double rank_;
    int turn_ = 0;
    BulletMLActions* owner_ = nullptr;
    BulletMLBody* body_ = nullptr;
    BulletMLHost* host_ = nullptr;
};

BulletMLActions::BulletMLActions(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BulletMLActions::~BulletMLActions() = default;

std::unique_ptr<BulletMLActions> BulletMLActions::Top(std::shared_ptr<const BulletMLScript> script, double rank) {
    if (!script) return nullptr;
    return std::unique_ptr<BulletMLActions>(new BulletMLActions(std::make_unique<Impl>(std::move(script), rank)));
}

bool BulletMLActions::Run(BulletMLBody& body, BulletMLHost& host) {
    if (ended_) return false;
    try {
        impl_->Play(*this, body, host);
    } catch (const std::exception& e) {
        // The interpreter's state is undefined after a throw: it is never run again.
        engine::Debug::LogError("BulletML: \"" + impl_->path() + "\" stopped: " + e.what());
        ended_ = true;
        return false;
    }
    ended_ = impl_->isEnd();
    return !ended_;
}
