// Declarations of the evaluator's classes that headers name without using. Includes nothing.
#pragma once

namespace expr {
class context;
class program;
}  // namespace expr
