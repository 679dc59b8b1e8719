// s_black: the blacklist of the installation (s_blacklist, one list for every house). A
// list of the entries in identity order, whose identity and two term columns seek as
// typed (terms in capitals), and one page per entry: identity, the three terms in
// capitals, the description, the warning text and the switch. A new or copied entry gets
// a new identity (guests::blacklist_identity); description and warning text fill each
// other when either box is left. Opened while g_custom names an exchange directory (from the
// exchange tool), it edits the directory's package as form s_black_c.
#pragma once

#include <QPointer>

#include "framework/forms/config_editor.h"

namespace guests {

class s_black : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_black(QWidget* parent = nullptr);

private:
    void fill_texts();
};

// m_black: the alert of the blacklist check, a window of its own that never blocks the
// work: the warning texts (up to the first "##"), a close button. One at a time. It takes
// the keys so that the clerk reads it: Escape or Enter close it; a shortcut (Ctrl or Alt
// with a key, Ctrl+S of the form that searched) is handed on to the input that had the
// keys when the alert opened, so the work goes on without a lost key.
class m_black : public nelvform {
    Q_OBJECT

public:
    explicit m_black(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void hand_on(const QKeyEvent& e);
    QPointer<QWidget> behind_;
};

}  // namespace guests
