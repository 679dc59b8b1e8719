/*
 * Decides whether a typed text may serve as a filter by compiling it and walking its syntax tree.
 * The compiler rejects what is not an expression; the walk then rejects any name or function that
 * is not on a list. The first refusal ends the check and leaves its reason in `why`, which stays
 * untouched when the text is accepted.
 */
#include "platform/report/filter_expression.h"

#include <QSet>

#include "platform/expr/program.h"

namespace report {

namespace {

const QSet<QString>& pure_functions()
{
    static const QSet<QString> f{
        QStringLiteral("upper"), QStringLiteral("lower"), QStringLiteral("trim"), QStringLiteral("alltrim"),
        QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("substr"), QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("len"), QStringLiteral("val"), QStringLiteral("str"),
        QStringLiteral("dtos"), QStringLiteral("dtoc"), QStringLiteral("ctod"), QStringLiteral("year"),
        QStringLiteral("month"), QStringLiteral("day"), QStringLiteral("between"), QStringLiteral("inlist"),
        QStringLiteral("empty"), QStringLiteral("round"), QStringLiteral("int"), QStringLiteral("abs"),
        QStringLiteral("iif"), QStringLiteral("padr"), QStringLiteral("padl"), QStringLiteral("at"),
        QStringLiteral("date"), QStringLiteral("ttod"), QStringLiteral("isnull"), QStringLiteral("nvl"),
    };
    return f;
}

// Tests the node itself, then its arguments in order. With "arrival" among the fields,
// year(arrival) > 2000 passes: the operator is allowed, year is listed, arrival is a field and
// 2000 is a literal.
bool walk(const expr::syntax_node& n, const QStringList& fields, QString* why)
{
    using k = expr::syntax_node::kind;
    switch (n.k) {
    case k::literal:
        break;
    case k::name: {
        const QString name = n.name.parts.join(u'.');
        // The joined name must equal an entry exactly, so "s_reser.arrival" needs its own entry
        // beside "arrival".
        if (!fields.contains(name)) {
            if (why)
                *why = QStringLiteral("\"%1\" is not a field of the report").arg(name);
            return false;
        }
        break;
    }
    case k::call:
        if (!pure_functions().contains(n.text.toLower())) {
            if (why)
                *why = QStringLiteral("%1() cannot be used in a filter").arg(n.text.toUpper());
            return false;
        }
        break;
    // Operators are harmless by themselves; their operands are checked in the loop below.
    case k::unary:
    case k::binary:
        break;
    case k::macro:
    case k::index:
        if (why)
            *why = QStringLiteral("macros and arrays cannot be used in a filter");
        return false;
    }
    for (const auto& a : n.args)
        if (!walk(*a, fields, why))
            return false;
    return true;
}

}  // namespace

bool filter_expression::check(const QString& text, const QStringList& fields, QString* why)
{
    if (text.trimmed().isEmpty())
        return true;
    expr::syntax_error err(0, {});
    const expr::program p = expr::program::try_compile(text, expr::program::mode::expression, &err);
    // A program without a syntax tree has nothing to walk, so it counts as a refusal too.
    if (p.empty() || !p.syntax()) {
        if (why)
            *why = err.message();
        return false;
    }
    return walk(*p.syntax(), fields, why);
}

}  // namespace report
