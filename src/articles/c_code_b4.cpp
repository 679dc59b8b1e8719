/*
 * Configures the code list editor whose code is made of two control slots, and converts the
 * multiplier between its stored hundredths and the text in its box.
 */
#include "articles/c_code_b4.h"

#include "engines/common/code_slots.h"

namespace articles {

using engines::common::regcode_ar_control;

namespace {

const engines::common::control_slot k_code_parts[] = {regcode_ar_control::code_regcode, regcode_ar_control::code_order};

}  // namespace

QString c_code_b4::times_shown(const QString& stored)
{
    // The slot starts at position 1 because stored holds the multiplier's positions alone; 150
    // hundredths show as 1.50.
    const long long hundredths = engines::common::control_text(stored).number(engines::common::control_slot{"", 1, regcode_ar_control::billtimes.width});
    if (hundredths == 0)
        return {};
    return QString::number(double(hundredths) / 100.0, 'f', 2);
}

std::optional<QString> c_code_b4::times_stored(const QString& typed)
{
    QString t = typed.trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty())
        return regcode_ar_control::times_text(0);
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The upper limit follows from the width: 9999.99 times 100 is 999999, the largest number six
    // positions hold.
    if (!ok || v < 0 || v > 9999.99)
        return std::nullopt;
    return regcode_ar_control::times_text(v);
}

c_code_b4::c_code_b4(QWidget* parent)
    : code_list_editor(QStringLiteral("c_code_b4"), QStringLiteral("regcode_ar"), regcode_ar_control::all_slots(), 8, parent,
                       {.description = false, .public_flag = false}, k_code_parts)
{
    using r = regcode_ar_control;
    no_descriptions_grid();
    hide_code_input({code_part(r::code_regcode, true), code_part(r::code_order)});
    build.page(QStringLiteral("Page2"),
               key_page({article_block(r::article, false), slot_text(r::info), slot_picker(r::billit),
                         converted_slot(r::billtimes, [](const QString& raw) { return times_shown(raw); },
                                        [](const QString& typed) { return times_stored(typed); })},
                        false));
    set_designed_size(760, 520);
}

}  // namespace articles
