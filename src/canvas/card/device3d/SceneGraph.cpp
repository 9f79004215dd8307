/*
 * Implements the node tree that models are held in, along with the transforms and boxes measured
 * on it. Parents own their children through shared pointers while children point back with a raw
 * pointer, so attaching and detaching must change both sides together. World transforms are
 * computed by climbing those back pointers on each call and are not stored, so an edited transform
 * takes effect at once for the whole subtree.
 */
#include "canvas/card/device3d/SceneGraph.h"

#include <algorithm>
#include <cmath>

namespace pictavo::device3d {

std::optional<std::pair<QVector3D, QVector3D>> Geometry::bounds() const {
    if (positions.empty())
        return std::nullopt;
    // Starting from a real position rather than zero keeps the origin out of the box when the
    // points lie all to one side of it.
    QVector3D lo = positions.front(), hi = positions.front();
    for (const QVector3D &p : positions) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
    return std::make_pair(lo, hi);
}

void Node::addChild(std::shared_ptr<Node> child) {
    if (!child)
        return;
    // Detaching first keeps a node from being listed under two parents. The by-value pointer keeps
    // the child alive if its old parent held the last other reference. Adding a child to its
    // present parent again moves it to the end.
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Node::removeFromParent() {
    if (!parent_)
        return;
    auto &siblings = parent_->children_;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(),
                     [this](const std::shared_ptr<Node> &n) { return n.get() == this; });
    // Cleared before the erase, since the erase can destroy this object and no member may be
    // touched afterwards.
    parent_ = nullptr;
    if (it != siblings.end())
        siblings.erase(it); // may end this node's life: nothing follows
}

std::vector<std::shared_ptr<Node>> Node::takeChildren() {
    std::vector<std::shared_ptr<Node>> out;
    out.swap(children_);
    for (auto &c : out)
        c->parent_ = nullptr;
    return out;
}

// The copy has no parent, so the world transform of a clone taken from inside a tree leaves out
// the original's ancestors.
std::shared_ptr<Node> Node::clone() const {
    auto copy = std::make_shared<Node>();
    copy->name = name;
    copy->transform = transform;
    copy->geometry = geometry;
    for (const auto &c : children_)
        copy->addChild(c->clone());
    return copy;
}

QMatrix4x4 Node::worldTransform() const {
    QMatrix4x4 m = transform;
    for (const Node *p = parent_; p; p = p->parent_)
        m = p->transform * m;
    return m;
}

void Node::setWorldTransform(const QMatrix4x4 &world) {
    // World is parent world times local, so the local part is the inverse parent world times the
    // target. Under a parent moved 5 along x, a target of x = 7 stores 2.
    transform = parent_ ? parent_->worldTransform().inverted() * world : world;
}

std::vector<Node *> Node::walk() {
    std::vector<Node *> out;
    std::vector<Node *> stack{this};
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        out.push_back(n);
        // Children are pushed in reverse so that the first is popped first. A root with children A
        // and B, where A has a child A1, yields root, A, A1, B.
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

std::vector<const Node *> Node::walk() const {
    std::vector<const Node *> out;
    for (Node *n : const_cast<Node *>(this)->walk())
        out.push_back(n);
    return out;
}

bool Node::nameStartsWithAny(const std::vector<std::string> &prefixes) const {
    // A name shorter than the prefix does not match, while an empty prefix matches every name.
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [this](const std::string &p) { return name.compare(0, p.size(), p) == 0; });
}

std::array<QVector3D, 8> Box::corners() const {
    return {QVector3D(min.x(), min.y(), min.z()), QVector3D(max.x(), min.y(), min.z()),
            QVector3D(max.x(), max.y(), min.z()), QVector3D(min.x(), max.y(), min.z()),
            QVector3D(min.x(), min.y(), max.z()), QVector3D(max.x(), min.y(), max.z()),
            QVector3D(max.x(), max.y(), max.z()), QVector3D(min.x(), max.y(), max.z())};
}

QMatrix4x4 transformBetween(const Node &node, const Node &reference) {
    return reference.worldTransform().inverted() * node.worldTransform();
}

std::optional<Box> subtreeBBox(const Node &node, const Node &reference) {
    QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    bool found = false;
    for (const Node *n : node.walk()) {
        if (!n->geometry)
            continue;
        const auto b = n->geometry->bounds();
        if (!b)
            continue;
        const QMatrix4x4 m = transformBetween(*n, reference);
        // Maps box corners rather than vertices, so a rotated node can give a box larger than its
        // shape: a 2 by 2 box turned 45 degrees about z measures about 2.83 each way.
        for (const QVector3D &c : Box{b->first, b->second}.corners()) {
            const QVector3D p = m.map(c);
            lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()),
                           std::min(lo.z(), p.z()));
            hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()),
                           std::max(hi.z(), p.z()));
        }
        found = true;
    }
    if (!found)
        return std::nullopt;
    return Box{lo, hi};
}

QMatrix4x4 eulerMatrix(const QVector3D &angles) {
    QMatrix4x4 m;
    const float deg = float(180.0 / M_PI);
    // Each rotate multiplies on the right, so the last call acts on a point first; reordering
    // these lines changes the result.
    m.rotate(angles.x() * deg, 1, 0, 0);
    m.rotate(angles.y() * deg, 0, 1, 0);
    m.rotate(angles.z() * deg, 0, 0, 1);
    return m;
}

} // namespace pictavo::device3d
