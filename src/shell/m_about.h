// The about box: product, release and version ("Version " + the first five characters of the
// data version + "30").
#pragma once

#include "shell/shell_dialog.h"

namespace shell {

class m_about : public shell_dialog {
    Q_OBJECT

public:
    explicit m_about(std::shared_ptr<const db::installation> inst, QWidget* parent = nullptr);

    static QString product_line(const QString& language);
    static QString release_line() { return QStringLiteral("Release 5"); }
    static QString version_line(const QString& version);
};

}  // namespace shell
