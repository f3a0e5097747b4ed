// The rules of a lookup field ("lkp_" + column) in the add/edit and the
// combined-query dialogs: the field holds the rid of a row of another table
// and its after-label shows that row's display text. The dialogs know nothing
// of the referenced table: the per-table class hands each field three
// operations of its lookup object (display text, search, default row).
//
// - Display text: a key change shows the row's text, "请选择" while no key is
//   held; a key 0 (a stored reference to nothing) is cleared to no key.
// - Enter hands the typed text to the search; the search button searches with
//   an empty text. One matching row settles at once and the typed text stays;
//   none or several open the referenced table's picker; anything but a
//   settled row leaves the field as it was.
// - A text typed without Enter is settled when the dialog's values are taken
//   (SettleTyped): one matching row is taken, several open the picker, none
//   is refused with a message; it is never dropped unread.
// - Entering a field without a key takes the default row (the add/edit dialog
//   only; the combined-query dialog offers none).
// - The second edit button (the referenced table's window) is hidden.
//
// A read that fails raises out of the lookup object; the field shows the
// text in the error box and keeps what it held.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class TQvCustomDBlookUpEdit;

namespace qv {

struct LookupOps {
    // Text := the display text of the row with that rid.
    std::function<void(const QVariant& Rid, const QVariant& Env, QString& Text)> PropertyStr;
    // 1 with Result {"rid"[, "SearchValue"]} when a row was settled, else the
    // picker's answer (2 cancelled).
    std::function<int(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result)>
        Search;
    // Rid := the default row, unassigned when there is none.
    std::function<void(const QVariant& Env, QVariant& Rid)> Default;
    // Entries the search's filter bag carries besides "Pgmcaption" ("comptype": "客户").
    QList<QPair<QString, QVariant>> SearchParams;
};

// The search's filter-bag entry (no column's name) of a settling search: when
// no row matches, the search answers kNoRowMatches instead of opening the
// picker on an empty list.
inline constexpr char kSettleEntry[] = "SettleTyped";
inline constexpr int kNoRowMatches = 0;

// The three operations of one reference column on a lookup object's member
// functions (Get<F>PropertyStr, Search<F>, Get<F>Default); the object must
// outlive the ops.
template <class Ufo>
LookupOps MemberLookupOps(Ufo* u, void (Ufo::*text)(const QVariant&, const QVariant&, QString&),
                          int (Ufo::*search)(const QVariant&, const QString&, const QVariant&, QVariant&),
                          void (Ufo::*byDefault)(const QVariant&, QVariant&)) {
    LookupOps ops;
    ops.PropertyStr = [u, text](const QVariant& rid, const QVariant& env, QString& t) {
        (u->*text)(rid, env, t);
    };
    ops.Search = [u, search](const QVariant& env, const QString& s, const QVariant& params,
                             QVariant& result) { return (u->*search)(env, s, params, result); };
    ops.Default = [u, byDefault](const QVariant& env, QVariant& rid) { (u->*byDefault)(env, rid); };
    return ops;
}

class LookupField : public QObject {
    Q_OBJECT
public:
    // Binds the field's events; Env gives a copy of the dialog's global bag.
    LookupField(TQvCustomDBlookUpEdit* edit, LookupOps ops, std::function<QVariant()> env,
                bool defaultOnEntry);

    TQvCustomDBlookUpEdit* Edit() const { return edit_; }

    // The field's set-up: after-label hint on, the second button hidden; a
    // fixed value (the integer of its text) becomes the key, the field is
    // locked and its after-label hidden. A fixed text that is no integer
    // raises, naming the field.
    void Init(const QVariant& fixed);

    // The handlers, public for the dialogs' own use and for tests.
    void OnValueChanged(const QVariant& key);
    void OnCallByEnter(const QString& text);
    void EditButtons0_OnClick();
    void OnEnter();

    // A text typed into the field since its row was last set or looked up,
    // left without Enter: searched as Enter would. True when there was none
    // or a row was taken; False when none matched (said so) or the picker was
    // left: the focus is then back in the field.
    bool SettleTyped();
    // SettleTyped of the field bound to a control; True for a control without one.
    static bool Settle(QWidget* control);

    // The text typed before Enter, empty between searches.
    QString SearchText;

    // The integer of a fixed value's text; raises for a text that is no integer.
    static int FixedKey(const QVariant& value, const QString& label);
    // The rules bound to a field control, null when it has none.
    static LookupField* Of(QWidget* control);

private:
    // Runs one read of the lookup object; false after a failure was shown.
    bool guarded(const std::function<void()>& read);

    // The search of Enter and of the search button; `settle` asks for
    // kNoRowMatches instead of the picker when no row matches.
    int search(const QString& typed, bool settle);

    TQvCustomDBlookUpEdit* edit_;
    LookupOps ops_;
    // The text was typed since a row was last set or looked up.
    bool typed_ = false;
    std::function<QVariant()> env_;
};

} // namespace qv
