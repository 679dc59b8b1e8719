// m_tripadv: the offer of review requests to a house, shown at sign-on to users of level 20
// to 29 while the house has not chosen (no code of list tripadv for it). Activate writes the
// configuration rows (engines::correspondence::review_activation) and closes; Later writes
// nothing; "I don't want" writes the house's "*NO"; "Read more" opens the service's page on
// the programme. Its texts are fixed, German for a session language beginning with "D".
// The service's partner key is never shown.
#pragma once

#include <memory>

#include "framework/forms/nelvform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace engines::correspondence {
class review_activation;
}

namespace correspondence {

class m_tripadv : public nelvform {
    Q_OBJECT
public:
    explicit m_tripadv(QWidget* parent = nullptr);
    ~m_tripadv() override;

    void init() override;
    // Whether the dialog is to be shown for its house.
    bool offered();

    // The buttons' actions.
    bool activate();
    void later();
    void decline();
    void read_more();

    // The information page on the programme.
    static QString info_address();

    QString agrtable = QStringLiteral("s_reser");
    QLineEdit* i_locationid = nullptr;
    QLineEdit* i_agrfield = nullptr;
    QLineEdit* i_regomit = nullptr;
    QPlainTextEdit* d_info = nullptr;
    QPushButton *cmdactivate = nullptr, *cmdlater = nullptr, *cmdno = nullptr, *cmdweb = nullptr;

private:
    bool german() const;
    std::unique_ptr<engines::correspondence::review_activation> rows_;
};

}  // namespace correspondence
