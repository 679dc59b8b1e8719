// Compiled code: expression nodes and script statements, run against a frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/xbase/value.h"

namespace expr {

class frame;

class node {
public:
    explicit node(int position) : position_(position) {}
    virtual ~node() = default;
    virtual xbase::value eval(frame& f) const = 0;

    // Constant folding and the syntax checks of the compiler look at these.
    virtual bool is_constant() const { return false; }
    int position() const { return position_; }

private:
    int position_;
};

using node_ptr = std::unique_ptr<node>;

class statement {
public:
    enum class flow { next, exit, loop, ret };

    explicit statement(int position) : position_(position) {}
    virtual ~statement() = default;
    virtual flow exec(frame& f) const = 0;
    int position() const { return position_; }

private:
    int position_;
};

using statement_ptr = std::unique_ptr<statement>;

}  // namespace expr
