#pragma once

#include "platform/db/Dataset.h"
#include "platform/ui/WindowEvents.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class QButtonGroup;

// Whether leaving a field calls for its exit check: only when the user changed what the
// field shows, or when its last check refused it. Passing through a field, read-only ones
// included, checks nothing and so can change nothing. What the user changes is what the
// field showed on entering it, or what the program put in it since: a lookup writes its
// choice after the window has given the focus back to the field.
class ExitRule
{
public:
    void shown(const QString &shown) { m_shownUnchanged = shown; }
    bool checkDue(const QString &shown) const { return m_refused || shown != m_shownUnchanged; }
    void checked(bool accepted, const QString &shown)
    {
        m_refused = !accepted;
        m_shownUnchanged = shown;
    }

private:
    QString m_shownUnchanged;
    bool m_refused = false;
};

// Runs `handler` through the event guard when the user leaves a plain field for another
// control of the window after changing it (see ExitRule).
class FieldExitWatcher : public QObject
{
    Q_OBJECT
public:
    FieldExitWatcher(QLineEdit *field, std::function<void()> handler);
    // Runs the handler now, unguarded, when leaving the field would (see commitPendingInput).
    void runExitIfDue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    std::function<void()> m_handler;
    ExitRule m_rule;
};

// The link of a control to one field of a dataset's current record. Writing puts a
// browsing dataset into edit first, as typing into a bound control does.
class FieldBinding
{
public:
    void bind(Dataset *dataset, const QString &field)
    {
        m_dataset = dataset;
        m_field = field;
    }
    Dataset *dataset() const { return m_dataset; }
    const QString &field() const { return m_field; }
    bool isBound() const;
    QVariant value() const;
    // The declared length of the field's column: what a text control lets the user type.
    int maxLength() const;
    void write(const QVariant &value);
    // Puts a browsing dataset into edit (the user started changing the control).
    void beginEdit();

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
};

// A control whose typed text reaches the field when the user leaves it after changing it,
// after which its exit handler runs; a handler that refuses (throws) gets the focus back
// to the control.
class DataControl
{
public:
    virtual ~DataControl() = default;
    // Writes the typed text into the field (throws when the text is not a valid value).
    virtual void commitText() = 0;
    // What leaving the control does, run now and unguarded (see commitPendingInput): the text
    // is written and the exit handler runs; a refusal propagates.
    void runExit();
    std::function<void()> onEnter;
    std::function<void()> onExit;
    // Set while the window takes the focus away to run the exit handler itself.
    bool exitSuppressed = false;
    // While the exit handler runs: how the user left the control (a handler may move the
    // focus on only when the user moved forwards); OtherFocusReason when called directly.
    Qt::FocusReason exitReason() const { return m_exitReason; }

protected:
    virtual QString shownText() const = 0;
    // For focus-in events.
    void enter()
    {
        m_rule.shown(shownText());
        if (onEnter)
            onEnter();
    }
    // For focus-out events: commit, then run the exit handler through the event guard.
    void leave(QWidget *control, Qt::FocusReason reason);
    // For a refresh that shows the field's value.
    void shownFromField() { m_rule.shown(shownText()); }

private:
    ExitRule m_rule;
    Qt::FocusReason m_exitReason = Qt::OtherFocusReason;
};

class DBEdit : public QLineEdit, public DataControl
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field);
    void setUpperCase(bool upperCase);
    void setDigitsOnly(bool digitsOnly);
    // For a field the statement computes, whose column's length the result does not carry.
    void setLengthLimit(int characters) { m_lengthLimit = characters; }
    void commitText() override;
    void refresh();

protected:
    QString shownText() const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    FieldBinding m_binding;
    bool m_upperCase = false;
    int m_lengthLimit = 0;
};

class DBMemo : public QPlainTextEdit, public DataControl
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field);
    void commitText() override;
    void refresh();

protected:
    QString shownText() const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void limitLength();

    FieldBinding m_binding;
};

// A date typed as dd/mm/yyyy.
class DBDateEdit : public QLineEdit, public DataControl
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field);
    void commitText() override;
    void refresh();

protected:
    QString shownText() const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The date as the control shows it; empty for none.
    static QString textOf(const QVariant &value);

    FieldBinding m_binding;
};

// The field's value as text, read-only.
class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field);
    // Numbers shown with a DisplayFormat (",0.00"); without one, as the field gives them.
    void setDisplayFormat(const QString &format);
    void refresh();

private:
    FieldBinding m_binding;
    QString m_displayFormat;
};

class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field, const QVariant &checkedValue = 1,
                  const QVariant &uncheckedValue = 0);
    void refresh();

private:
    FieldBinding m_binding;
    QVariant m_checkedValue;
    QVariant m_uncheckedValue;
};

// Radio buttons, one per value of the field.
class DBRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    // The buttons are laid out in `columns` columns, row by row.
    explicit DBRadioGroup(const QString &title, QWidget *parent = nullptr, int columns = 1);
    void setField(Dataset &dataset, const QString &field, const QList<std::pair<QString, QVariant>> &items);
    void refresh();
    // The index of the checked button, -1 when the field's value matches none.
    int itemIndex() const;
    // Runs after a click of the user has written the button's value.
    std::function<void()> onClick;

private:
    FieldBinding m_binding;
    QButtonGroup *m_buttons;
    QList<QVariant> m_values;
    int m_columns;
};
