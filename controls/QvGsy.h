// The glossary picker: a check list of common phrases with OK and Cancel
// buttons (TGlossary) and its drop-down form (TPopupGlossary), which the
// glossary edit opens under itself. The ticked phrases come back as one
// comma text.
#pragma once

#include "controls/ClassCtrls.h"

#include <QFrame>
#include <QStringList>

class QListWidget;

// The comma text of a list of phrases, as the glossary picker and the glossary
// edit read and write it. Phrases are separated by commas only, so a phrase may
// hold blanks ("售后 服务" is one phrase); blanks around a phrase are dropped, and
// empty ones with them. A phrase whose first character that is no blank is a
// double quote runs to the closing quote, commas included, with doubled quotes
// standing for one. Joining writes a phrase as it is unless it holds a comma,
// starts with a double quote or starts or ends with a blank; such a phrase is
// written in double quotes.
QStringList CommaTextSplit(const QString& text);
QString CommaTextJoin(const QStringList& items);

class TGlossary : public QFrame {
    Q_OBJECT
public:
    explicit TGlossary(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QListWidget* clbGlosary() const { return list_; }
    TCalcBtn* cbOk() const { return ok_; }
    TCalcBtn* cbCancel() const { return cancel_; }
    // Feeds the key of a button (Tag 1 "o", Tag 2 "c") to the key handling.
    void CalcClick(TCalcBtn* sender);
    // The ticked (not greyed) items joined by commas.
    QString TickedText() const;

protected:
    // Enter or "o" accepts, Esc or "c" cancels; both close through the owner.
    virtual void HandleKey(QChar key);
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

    QVariant value_;
    QSize designClient_{184, 151};

private:
    QListWidget* list_;
    TCalcBtn* ok_;
    TCalcBtn* cancel_;
};

// The drop-down form of the glossary edit. Esc and "c" close it with the old
// value kept (while the owner takes the close-up, GetValue hands back what
// SetValue gave, and the ticks show that value again); Enter and "o" with the
// ticked phrases. Closing goes through the owner's IDropDownOwner::CloseUp.
class TPopupGlossary : public TGlossary, public IGlossaryPopup {
    Q_OBJECT
public:
    explicit TPopupGlossary(QWidget* owner);

    bool IsOkState() const override { return true; }
    bool GetFlat() const override { return flat_; }
    QVariant GetValue() const override;
    int GetWidth() const override { return width(); }
    void SetFlat(bool value) override;
    void SetValue(const QVariant& value) override;
    void SetWidth(int value) override;
    void AddItem(const QString& text, const QString& code) override;
    void Clear() override;

    // True while a cancel is being reported to the owner.
    bool Cancelled() const { return cancelled_; }
    int BorderWidth() const { return borderWidth_; }

protected:
    void HandleKey(QChar key) override;
    void hideEvent(QHideEvent* e) override;

private:
    void closeUp(bool accept);
    void tickPhrasesOf(const QVariant& value);

    QWidget* owner_;
    bool flat_ = false;
    bool cancelled_ = false;
    bool closing_ = false;
    int borderWidth_ = 2;
};
