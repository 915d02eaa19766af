#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class Dataset;
class QButtonGroup;

// Does losing the focus for this reason mean the user left the field for another control
// of the window? A message box, another window or closing the window does not.
inline bool leavesForAnotherControl(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The link of a control to one field of a dataset's current record. Writing puts a
// browsing dataset into edit first, as typing into a bound control does.
class FieldBinding
{
public:
    void bind(Dataset *dataset, const QString &field) { m_dataset = dataset; m_field = field; }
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

// A control whose typed text reaches the field when it loses the focus, after which its
// exit handler runs; a handler that refuses (throws) gets the focus back to the control.
class DataControl
{
public:
    virtual ~DataControl() = default;
    // Writes the typed text into the field (throws when the text is not a valid value).
    virtual void commitText() = 0;
    std::function<void()> onExit;
    // Set while the window takes the focus away to run the exit handler itself.
    bool exitSuppressed = false;

protected:
    // For focus-out events: commit, then run the exit handler through the event guard.
    void leave(QWidget *control, Qt::FocusReason reason);
};

class DBEdit : public QLineEdit, public DataControl
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field);
    void setUpperCase(bool upperCase);
    void setDigitsOnly(bool digitsOnly);
    void commitText() override;
    void refresh();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    FieldBinding m_binding;
    bool m_upperCase = false;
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
    void focusOutEvent(QFocusEvent *event) override;

private:
    void limitLength();

    FieldBinding m_binding;
};

// The field's value as text, read-only.
class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field);
    void refresh();

private:
    FieldBinding m_binding;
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
    explicit DBRadioGroup(const QString &title, QWidget *parent = nullptr);
    void setField(Dataset &dataset, const QString &field, const QList<std::pair<QString, QVariant>> &items);
    void refresh();
    // The index of the checked button, -1 when the field's value matches none.
    int itemIndex() const;

private:
    FieldBinding m_binding;
    QButtonGroup *m_buttons;
    QList<QVariant> m_values;
};
