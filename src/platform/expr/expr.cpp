/*
 * Offers the short ways into the evaluator: parsing a text to a tree, running it once, and naming
 * a value's type by letter. Parsing scans the tokens first, because a text with a macro cannot be
 * given its structure before the substitution.
 */
#include "platform/expr/expr.h"

#include "platform/expr/lexer.h"
#include "platform/expr/parser.h"

namespace expr {

std::unique_ptr<syntax_node> parse_expression(QStringView text)
{
    const std::vector<token> tokens = lexer(text, false).tokens();
    for (const token& t : tokens) {
        if (t.k == token::kind::macro) {
            // One macro anywhere makes the whole text a single node. The text is copied, since the
            // view may not outlive the call, and the length runs from the first token to the end
            // of the text.
            auto n = std::make_unique<syntax_node>();
            n->k = syntax_node::kind::macro;
            n->text = text.toString();
            n->position = tokens.front().position;
            n->length = static_cast<int>(text.size()) - n->position;
            return n;
        }
    }
    parser ps(tokens);
    return ps.whole_expression();
}

xbase::value evaluate(QStringView text, context& ctx)
{
    return program::compile_expression(text).run(ctx);
}

QString type_letter(const xbase::value& v)
{
    switch (v.type()) {
    case xbase::kind::null: return QStringLiteral("X");
    case xbase::kind::text: return QStringLiteral("C");
    case xbase::kind::memo: return QStringLiteral("M");
    case xbase::kind::number:
    case xbase::kind::integer: return QStringLiteral("N");
    case xbase::kind::currency: return QStringLiteral("Y");
    case xbase::kind::logical: return QStringLiteral("L");
    case xbase::kind::date: return QStringLiteral("D");
    case xbase::kind::datetime: return QStringLiteral("T");
    case xbase::kind::object: return QStringLiteral("O");
    }
    return QStringLiteral("U");
}

}  // namespace expr
