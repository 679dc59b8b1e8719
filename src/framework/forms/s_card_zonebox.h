// s_card_zonebox: the access-zone tick box of a key card (a cell of the key-card grid, bound
// to a zone of `s_card`). A zone may change only on a card that has not been written yet
// (`issued` empty) while the form allows editing (its property `allow_edit`); the change is
// then saved to `s_card` at once. Otherwise the tick returns to what it was when the box got
// the focus, and the focus stays.
#pragma once

#include "framework/forms/nelvcheckbox.h"

class s_card_zonebox : public nelvcheckbox {
    Q_OBJECT
public:
    explicit s_card_zonebox(const QString& name, QWidget* parent = nullptr, const QString& source = {});

    QString comment;   // "X" ticked, empty not ticked, when the box got the focus

    void got_focus() override;
    bool valid() override;
};
