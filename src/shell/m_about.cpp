/*
 * Builds a small dialog of three centred text lines and a close button, with the product name
 * chosen by language and the version text derived from the installation's globals. The constructor
 * collects the widgets in display order, lets the form builder stack them and connects the button
 * to finish().
 */
#include "shell/m_about.h"

#include <QLabel>
#include <QPushButton>

#include "framework/forms/form_builder.h"
#include "framework/globals.h"
#include "shell/form_texts.h"

namespace shell {

QString m_about::product_line(const QString& language)
{
    // The language code is two characters with a trailing blank: "D " gives the German name, while
    // "D" or any other value gives the English one.
    return language == QLatin1String("D ") ? QStringLiteral("NELV Herberge und Quartier") : QStringLiteral("NELV Hostel Quarters");
}

QString m_about::version_line(const QString& version)
{
    // "12.34.5" becomes "Version 12.3430"; a version shorter than five characters is used whole,
    // so an empty one gives "Version 30".
    return QStringLiteral("Version ") + version.left(5) + QStringLiteral("30");
}

m_about::m_about(std::shared_ptr<const db::installation> inst, QWidget* parent)
    : shell_dialog(QStringLiteral("m_about"), std::move(inst), false, parent)
{
    form_texts t(nelv1);
    std::vector<forms::page_item> items;
    const QStringList lines{product_line(framework::g().inst.g_language), release_line(),
                            version_line(framework::g().inst.g_version)};
    const char* names[] = {"product", "release", "version"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(lines[i], this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setAlignment(Qt::AlignCenter);
        if (i == 0) {
            QFont f = l->font();
            f.setBold(true);
            f.setPointSizeF(f.pointSizeF() * 1.3);
            l->setFont(f);
        }
        items.push_back(forms::widget(l));
    }
    auto* close = new QPushButton(t.button(QStringLiteral("cmdexit")), this);
    close->setObjectName(QStringLiteral("cmdexit"));
    items.push_back(forms::space(12));
    items.push_back(forms::widget(close).centred());
    forms::form_builder().place(*this, forms::stack(std::move(items)).margins(32, 24, 32, 16));
    connect(close, &QPushButton::clicked, this, [this] { finish(true); });
    setMinimumWidth(320);
}

}  // namespace shell
