// What the button-carrying and drop-down edits stand on: the button
// descriptions a form sets on an edit, the small button that draws one inside
// the edit, the cache of painted faces, the stock glyphs, the resize grip of
// drop-down windows and the drop-down month calendar.
#pragma once

#include "controls/ControlTypes.h"

#include <QCursor>
#include <QDate>
#include <QFrame>
#include <QKeySequence>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
#include <QMenu>
class QTimer;
class TEditButtonControl;

// The stock picture of a glyph kind (a null pixmap for gkCustom).
QPixmap GlyphKindBitmap(TGlyphKind kind);
// A stock picture by its resource name ("lupace", "datece", … matched without
// regard to case); a null pixmap for an unknown name. The pictures are drawn
// for this program at first use.
QPixmap LoadGlyphBitmap(const QString& name);
QString GlyphKindResourceName(TGlyphKind kind);

// Default width of the buttons of a flat edit: two thirds of the default font's
// height, odd, and never wider than a vertical scroll bar.
int FlatButtonWidth();
// Empties the cache of painted button faces (after a change of the system colours).
void ClearButtonFaceCache();
int ButtonFaceCacheSize();

// A button that a form configures on an edit: the edit's built-in main button
// (`_EditButton`) or an item of its `_EditButtons`. Every change is announced
// through Changed(), on which the owning edit lays its buttons out again.
class TEditButton : public QObject {
    Q_OBJECT
    Q_PROPERTY(QMenu* _DropdownMenu READ DropdownMenu WRITE set_DropdownMenu)
    Q_PROPERTY(QPixmap _Glyph READ Glyph WRITE set_Glyph)
    Q_PROPERTY(QString _Hint READ Hint WRITE set_Hint)
    Q_PROPERTY(int _NumGlyphs READ NumGlyphs WRITE set_NumGlyphs)
    Q_PROPERTY(QvCtrl::TGlyphKind _GlyphKind READ GlyphKind WRITE set_GlyphKind)
    Q_PROPERTY(Qt::CursorShape _Cursor READ Cursor WRITE set_Cursor)
    Q_PROPERTY(QKeySequence _ShortCut READ ShortCut WRITE set_ShortCut)
    Q_PROPERTY(QvCtrl::TEditButtonStyle _Style READ Style WRITE set_Style)
    Q_PROPERTY(bool _Visible READ Visible WRITE set_Visible)
    Q_PROPERTY(bool _Enable READ Enable WRITE set_Enable)
    Q_PROPERTY(int _Width READ Width WRITE set_Width)

public:
    explicit TEditButton(QWidget* editControl = nullptr, QObject* parent = nullptr);

    QMenu* DropdownMenu() const { return menu_; }
    void set_DropdownMenu(QMenu* menu);
    QPixmap Glyph() const { return glyph_; }
    void set_Glyph(const QPixmap& glyph);
    QString Hint() const { return hint_; }
    void set_Hint(const QString& hint);
    int NumGlyphs() const { return numGlyphs_; }
    void set_NumGlyphs(int n); // clamped to 1..4
    TGlyphKind GlyphKind() const { return glyphKind_; }
    // Acts only on a glyph-style button whose kind changes: loads the stock picture.
    void set_GlyphKind(TGlyphKind kind);
    Qt::CursorShape Cursor() const { return cursor_; }
    void set_Cursor(Qt::CursorShape cursor);
    QKeySequence ShortCut() const { return shortCut_; }
    void set_ShortCut(const QKeySequence& key) { shortCut_ = key; }
    TEditButtonStyle Style() const { return style_; }
    void set_Style(TEditButtonStyle style);
    bool Visible() const { return visible_; }
    void set_Visible(bool v);
    bool Enable() const { return enable_; }
    void set_Enable(bool v);
    int Width() const { return width_; }
    void set_Width(int w);

    TButtonClickEvent OnClick() const { return onClick_; }
    void set_OnClick(TButtonClickEvent e) { onClick_ = std::move(e); }
    TButtonDownEvent OnDown() const { return onDown_; }
    void set_OnDown(TButtonDownEvent e) { onDown_ = std::move(e); }

    // Copies menu, glyph, hint, glyph count, style, shortcut, visibility,
    // enabling, width and both handlers (not the glyph kind or the cursor).
    void Assign(const TEditButton& source);
    // True when the key with its modifiers is this button's shortcut.
    bool MatchesShortCut(int key, Qt::KeyboardModifiers mods) const;

    QWidget* EditControl() const { return edit_; }
    // A button control for this button, owned and parented by the owning edit.
    virtual TEditButtonControl* CreateEditButtonControl();

Q_SIGNALS:
    void Changed();

protected:
    bool visible_ = false;
    QKeySequence shortCut_;

private:
    void notify() { Q_EMIT Changed(); }

    QWidget* edit_;
    QPointer<QMenu> menu_;
    QPixmap glyph_;
    QString hint_;
    int numGlyphs_ = 1;
    TGlyphKind glyphKind_ = gkCustom;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    TEditButtonStyle style_ = ebsDropDown;
    bool enable_ = true;
    int width_ = 0;
    TButtonClickEvent onClick_;
    TButtonDownEvent onDown_;
};

// The items of `_EditButtons`: shown by default, shortcut Alt+Down.
class TVisibleEditButton : public TEditButton {
    Q_OBJECT
public:
    explicit TVisibleEditButton(QWidget* editControl = nullptr, QObject* parent = nullptr);
};

// The further buttons of an edit. Changed() fires after every update of the
// collection or of an item.
class TEditButtons : public QObject {
    Q_OBJECT
public:
    explicit TEditButtons(QWidget* editControl, QObject* parent = nullptr);

    TVisibleEditButton* Add();
    TVisibleEditButton* GetItem(int index) const { return items_.value(index); }
    TVisibleEditButton* operator[](int index) const { return GetItem(index); }
    int Count() const { return int(items_.size()); }
    void Delete(int index);
    void Clear();
    void Assign(const TEditButtons& source);

Q_SIGNALS:
    void Changed();

private:
    QWidget* edit_;
    QList<TVisibleEditButton*> items_;
};

// The small button drawn inside an edit. Presses, clicks, moves and releases
// are reported to the owning edit through the notifications below.
class TEditButtonControl : public QWidget {
    Q_OBJECT
public:
    enum PressedPart { ppNone, ppUpper, ppLower };

    explicit TEditButtonControl(QWidget* parent = nullptr);
    ~TEditButtonControl() override;

    TEditButtonStyle Style() const { return style_; }
    void SetStyle(TEditButtonStyle style);
    void SetGlyph(const QPixmap& glyph, int numGlyphs);
    QPixmap Glyph() const { return glyph_; }
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    bool Active() const { return active_; }
    void SetActive(bool active);
    // Pressed and held down until released again (a drop-down that is open).
    bool AlwaysDown() const { return alwaysDown_; }
    void SetAlwaysDown(bool down);
    bool IsDown() const { return down_ || alwaysDown_; }
    PressedPart Pressed() const { return pressedPart_; }
    QTimer* RepeatTimer() const { return repeatTimer_; }

    // Down handling (as by a mouse press) and then a click, as a shortcut does.
    void Click();
    // Cancels a press in progress (the mouse capture is given up).
    void CancelMode();

    // Notifications to the owning edit.
    std::function<void(TEditButtonControl*, bool TopButton, bool& AutoRepeat)> OnDownNotify;
    std::function<void(TEditButtonControl*)> OnClickNotify;
    std::function<void(TEditButtonControl*, QMouseEvent*)> OnMouseMoveNotify;
    std::function<void(TEditButtonControl*, QMouseEvent*)> OnMouseUpNotify;

    // One tick of the up-down auto repeat (the repeat timer calls it).
    void RepeatTick();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    PressedPart partAt(const QPoint& p) const;
    void fireDown(bool topButton);

    TEditButtonStyle style_ = ebsDropDown;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    bool flat_ = false;
    bool active_ = false;
    bool alwaysDown_ = false;
    bool down_ = false;
    bool tracking_ = false;
    bool autoRepeat_ = false;
    PressedPart pressedPart_ = ppNone;
    QTimer* repeatTimer_ = nullptr;
};

// The flat buttons of drop-down panels (the glossary picker's OK and Cancel).
class TCalcBtn : public TEditButtonControl {
    Q_OBJECT
public:
    explicit TCalcBtn(QWidget* parent = nullptr);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    std::function<void(TCalcBtn*)> OnClick;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption_;
};

// Paints a button face (cached for every face other than a glyph).
void PaintButtonFace(QPainter& p, const QRect& r, const QWidget* control, TEditButtonStyle style,
                     bool enabled, bool pressed, bool flat, bool active, TEditButtonControl::PressedPart part,
                     const QPixmap& glyph = QPixmap());

// The grip in a corner of a drop-down window, by which the operator resizes it.
class TSizeGrip : public QWidget {
    Q_OBJECT
public:
    enum Corner { gcTopLeft, gcTopRight, gcBottomRight, gcBottomLeft };
    enum Side { gsLeft, gsRight, gsTop, gsBottom };

    explicit TSizeGrip(QWidget* parent);

    Corner GripCorner() const { return corner_; }
    void SetGripCorner(Corner c);
    // Mirrors the corner towards a side (the drop-down placement's request).
    void MoveToSide(Side side);
    bool TriangleWindow() const { return triangle_; }
    void SetTriangleWindow(bool on);
    // Glues the grip to its corner of the parent's client area.
    void UpdatePosition();

    std::function<void(TSizeGrip*)> OnParentResized;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void applyShape();

    Corner corner_ = gcBottomRight;
    bool triangle_ = true;
    QPoint pressScreen_;
    QRect pressGeometry_;
};

// The month calendar that drops down under a date edit. Enter and a click on a
// day close it accepting, Esc and a click outside close it discarding; the
// wheel moves the date by a day. Closing goes through IDropDownOwner::CloseUp.
class TPopupMonthCalendar : public QFrame {
    Q_OBJECT
public:
    explicit TPopupMonthCalendar(QWidget* owner);

    QDate Date() const;
    // False when the calendar refuses the date (invalid or outside its range).
    bool SetDate(const QDate& date);
    QCalendarWidget* Calendar() const { return calendar_; }
    // Closes through the owner's CloseUp, when the owner offers it.
    void CloseUp(bool accept);

protected:
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* owner_;
    QCalendarWidget* calendar_;
    bool closing_ = false;
};
