// The about box: product, release and version ("Version " + the first five characters of the
// data version + "30").
#pragma once

#include <QDialog>

class nelv;

namespace shell {

class m_about : public QDialog {
    Q_OBJECT

public:
    explicit m_about(nelv& config, QWidget* parent = nullptr);

    static QString product_line(const QString& language);
    static QString release_line() { return QStringLiteral("Release 5"); }
    static QString version_line(const QString& version);
};

}  // namespace shell
