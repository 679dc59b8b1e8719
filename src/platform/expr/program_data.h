// The immutable compiled form shared by copies of a program.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/expr/binding.h"
#include "platform/expr/node.h"
#include "platform/expr/syntax_node.h"

namespace expr::detail {

// A name the program reads, writes or calls. Names are numbered at compile time; a context
// keeps what each number resolved to, so a run looks nothing up by text.
struct name_entry {
    name_ref name;           // lower case; "m." removed
    QString text;            // parts joined with "."
    bool plain = false;      // one part: may be a variable
    bool variable_only = false;  // written with "m."
    // `head.a.b` written with dots: when a variable `head` holds an object, {"a", "b"} are
    // its members; empty for plain names and "->" names (always fields)
    QStringList member_path;
};

struct program_data {
    program_data();

    uint64_t id;             // unique for the life of the process (cache key of contexts)
    QString source;
    bool script = false;
    std::unique_ptr<syntax_node> syntax;  // expressions only
    std::vector<name_entry> names;        // variables, fields, properties
    std::vector<name_entry> calls;        // names called with (...)
    node_ptr root;                        // expression
    statement_ptr body;                   // script

    int name_index(const name_ref& n);
    int call_index(const name_ref& n);

private:
    static int index_in(std::vector<name_entry>& table, const name_ref& n);
};

}  // namespace expr::detail
