// Compiles a script: statements line by line, control structures with their ends.
#pragma once

#include <functional>
#include <vector>

#include <QStringView>

#include "platform/expr/compiler.h"
#include "platform/expr/node.h"
#include "platform/expr/parser.h"
#include "platform/expr/program_data.h"
#include "platform/expr/token.h"

namespace expr {

// A name LOCAL, PRIVATE, PUBLIC or DIMENSION makes, with its dimensions when it is an array.
struct declared_name {
    int name;
    node_ptr rows, columns;  // set for arrays
    int position;
};

class script_compiler {
public:
    script_compiler(QStringView text, detail::program_data& p);

    // Throws syntax_error.
    statement_ptr compile();

    // Is `t` the keyword `full`, written out or abbreviated to at least four letters?
    static bool keyword(const token& t, const char* full);

private:
    statement_ptr block(std::initializer_list<const char*> enders, const char* expected_end);
    bool at_any(std::initializer_list<const char*> words) const;
    statement_ptr statement();
    statement_ptr assignment();
    statement_ptr if_statement();
    statement_ptr case_statement();
    statement_ptr while_statement();
    statement_ptr do_statement();
    statement_ptr for_statement();
    statement_ptr loop_body(std::initializer_list<const char*> enders, const char* expected_end);
    std::vector<declared_name> declared_names(bool arrays_only);
    statement_ptr declare_statement(int kind);
    statement_ptr dimension_statement();
    statement_ptr store_statement();
    statement_ptr return_statement();
    statement_ptr macro_statement();
    bool at_line_end(size_t i) const;  // token i ends the line or the text
    size_t line_end() const;           // the first token from the current one that ends the line
    bool line_has_macro() const;
    node_ptr macro_expression(size_t from, size_t to);  // tokens [from, to), expanded when run
    node_ptr expression_to_end_of_line();
    node_ptr expression_until(std::initializer_list<const char*> stop_words);
    void end_of_statement();
    void skip_rest_of_line();
    void comma_list(const std::function<void()>& item);  // item, item, ...
    // The one or two indexes of an array designator.
    void indexes(const syntax_node& d, node_ptr& row, node_ptr& column);
    QString source_span(size_t from, size_t to) const;  // text of tokens [from, to)

    QStringView src_;
    detail::program_data& p_;
    std::vector<token> t_;
    parser ps_;
    compiler c_;
    int loops_ = 0;
    int blocks_ = 0;  // nesting of control structures, bounded like expressions
};

}  // namespace expr
