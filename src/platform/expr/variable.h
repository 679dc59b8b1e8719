// Storage of one variable: a value, or an array after DIMENSION.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <QHash>
#include <QString>

#include "platform/expr/array.h"
#include "platform/xbase/value.h"

namespace expr {

struct variable {
    xbase::value v{false};  // a new variable holds .F., as in the dialect
    array a;
    bool is_array = false;
    int64_t charged = 0;  // bytes of its contents counted against the memory bound of runs
};

// Variables by lower-case name; addresses stay valid until the variable is removed.
// `generation` changes whenever a name is added or removed, so cached lookups know to retry.
class variable_table {
public:
    variable* find(const QString& name) const
    {
        auto it = vars_.find(name);
        return it == vars_.end() ? nullptr : it->second.get();
    }
    variable& get_or_create(const QString& name)
    {
        auto& slot = vars_[name];
        if (!slot) {
            slot = std::make_unique<variable>();
            ++generation_;
        }
        return *slot;
    }
    variable& create_fresh(const QString& name)  // LOCAL: a new .F. variable
    {
        auto& slot = vars_[name];
        if (slot)
            *slot = variable();  // in place: cached addresses stay valid
        else
            slot = std::make_unique<variable>();
        ++generation_;
        return *slot;
    }
    // The bytes the removed variable had charged (0 when there was none).
    int64_t remove(const QString& name)
    {
        auto it = vars_.find(name);
        if (it == vars_.end())
            return 0;
        const int64_t charged = it->second->charged;
        vars_.erase(it);
        ++generation_;
        return charged;
    }
    bool empty() const { return vars_.empty(); }
    template <typename F>
    void for_each(F f) const
    {
        for (const auto& [name, v] : vars_)
            f(*v);
    }
    uint64_t generation() const { return generation_; }

private:
    std::unordered_map<QString, std::unique_ptr<variable>> vars_;
    uint64_t generation_ = 1;
};

}  // namespace expr
