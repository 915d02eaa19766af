#include "platform/ui/DataControls.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TypedValue.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTimer>

namespace {

// QLineEdit's own default.
constexpr int unlimitedLength = 32767;

} // namespace

bool FieldBinding::isBound() const { return m_dataset && m_dataset->isOpen() && m_dataset->findField(m_field); }

QVariant FieldBinding::value() const
{
    return isBound() && m_dataset->hasCurrentRecord() ? m_dataset->field(m_field).value() : QVariant();
}

int FieldBinding::maxLength() const { return isBound() ? m_dataset->field(m_field).size() : 0; }

void FieldBinding::beginEdit()
{
    if (isBound() && m_dataset->state() == EditableRecord::State::Browse && m_dataset->hasCurrentRecord())
        m_dataset->edit();
}

void FieldBinding::write(const QVariant &value)
{
    if (!isBound())
        return;
    const QVariant current = m_dataset->field(m_field).value();
    if (current == value || (current.isNull() && value.isNull()))
        return;
    beginEdit();
    m_dataset->setValue(m_field, value);
}

FieldExitWatcher::FieldExitWatcher(QLineEdit *field, std::function<void()> handler)
    : QObject(field),
      m_field(field),
      m_handler(std::move(handler))
{
    field->installEventFilter(this);
    // Text the program puts in the field is not a change of the user's.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_field->isModified())
            m_rule.shown(text);
    });
}

bool FieldExitWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A field being destroyed loses the focus as a mere QWidget: that is no leaving it, and
    // its text is gone.
    if (!qobject_cast<QLineEdit *>(watched))
        return false;
    if (event->type() == QEvent::FocusIn) {
        m_rule.shown(m_field->text());
    } else if (event->type() == QEvent::FocusOut && leavesForAnotherControl(static_cast<QFocusEvent *>(event)->reason())
               && m_rule.checkDue(m_field->text())) {
        const bool accepted = EventGuard::run(m_handler);
        m_rule.checked(accepted, m_field->text());
    }
    return false;
}

void FieldExitWatcher::runExitIfDue()
{
    if (!m_rule.checkDue(m_field->text()))
        return;
    m_rule.checked(false, m_field->text());
    m_handler();
    m_rule.checked(true, m_field->text());
}

void DataControl::runExit()
{
    m_rule.checked(false, shownText());
    commitText();
    if (onExit)
        onExit();
    m_rule.checked(true, shownText());
}

void DataControl::leave(QWidget *control, Qt::FocusReason reason)
{
    if (exitSuppressed || !leavesForAnotherControl(reason) || !m_rule.checkDue(shownText()))
        return;
    m_exitReason = reason;
    const bool accepted = EventGuard::run([this] {
        commitText();
        if (onExit)
            onExit();
    });
    m_exitReason = Qt::OtherFocusReason;
    m_rule.checked(accepted, shownText());
    if (!accepted)
        QTimer::singleShot(0, control, [control] { control->setFocus(); });
}

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { EventGuard::run([this] { m_binding.beginEdit(); }); });
}

void DBEdit::setField(Dataset &dataset, const QString &field)
{
    m_binding.bind(&dataset, field);
    connect(&dataset, &Dataset::currentChanged, this, &DBEdit::refresh, Qt::UniqueConnection);
    refresh();
}

void DBEdit::setUpperCase(bool upperCase)
{
    m_upperCase = upperCase;
    if (upperCase)
        connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (m_upperCase && text != text.toUpper()) {
                const int cursor = cursorPosition();
                setText(text.toUpper());
                setCursorPosition(cursor);
            }
        });
}

void DBEdit::setDigitsOnly(bool digitsOnly)
{
    setValidator(digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this)
                            : nullptr);
}

void DBEdit::commitText()
{
    if (!m_binding.isBound())
        return;
    const QString typed = m_upperCase ? text().toUpper() : text();
    m_binding.write(typedValue(typed, m_binding.dataset()->field(m_binding.field()).type()));
}

void DBEdit::refresh()
{
    if (hasFocus() && isModified())
        return;
    const QVariant value = m_binding.value();
    Field field(QString(), FieldType::String);
    field.setValue(value);
    const int limit = m_lengthLimit > 0 ? m_lengthLimit : m_binding.maxLength();
    setMaxLength(limit > 0 ? limit : unlimitedLength);
    // A number shows as the plant's users type it, with the decimal comma.
    setText(value.typeId() == QMetaType::Double ? typedText(value.toDouble()) : field.asString());
    setModified(false);
    shownFromField();
}

QString DBEdit::shownText() const { return text(); }

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    enter();
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    leave(this, event->reason());
    setModified(false);
}

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        limitLength();
        if (hasFocus())
            EventGuard::run([this] { m_binding.beginEdit(); });
    });
}

void DBMemo::limitLength()
{
    const int limit = m_binding.maxLength();
    if (limit <= 0 || toPlainText().size() <= limit)
        return;
    // What was typed or pasted beyond the column's length is dropped, as in a line edit.
    QTextCursor cursor = textCursor();
    const int position = std::min(cursor.position(), limit);
    cursor.setPosition(limit);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

void DBMemo::setField(Dataset &dataset, const QString &field)
{
    m_binding.bind(&dataset, field);
    connect(&dataset, &Dataset::currentChanged, this, &DBMemo::refresh, Qt::UniqueConnection);
    refresh();
}

void DBMemo::commitText() { m_binding.write(toPlainText().isEmpty() ? QVariant() : QVariant(toPlainText())); }

void DBMemo::refresh()
{
    if (hasFocus())
        return;
    setPlainText(m_binding.value().toString());
    shownFromField();
}

QString DBMemo::shownText() const { return toPlainText(); }

void DBMemo::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    enter();
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    leave(this, event->reason());
}

DBDateEdit::DBDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textEdited, this, [this] { EventGuard::run([this] { m_binding.beginEdit(); }); });
}

void DBDateEdit::setField(Dataset &dataset, const QString &field)
{
    m_binding.bind(&dataset, field);
    connect(&dataset, &Dataset::currentChanged, this, &DBDateEdit::refresh, Qt::UniqueConnection);
    refresh();
}

void DBDateEdit::commitText()
{
    // The mask leaves its separators in an empty date.
    const QString typed = QString(text()).remove(u'/').trimmed().isEmpty() ? QString() : text();
    // The day as shown keeps the time of day stored with it.
    if (typed == textOf(m_binding.value()))
        return;
    m_binding.write(typedValue(typed, FieldType::DateTime));
}

QString DBDateEdit::textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toDateTime().toString(typedDateFormat);
}

void DBDateEdit::refresh()
{
    if (hasFocus() && isModified())
        return;
    setText(textOf(m_binding.value()));
    setModified(false);
    shownFromField();
}

QString DBDateEdit::shownText() const { return text(); }

void DBDateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    enter();
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    leave(this, event->reason());
    setModified(false);
}

DBText::DBText(QWidget *parent) : QLabel(parent) {}

void DBText::setField(Dataset &dataset, const QString &field)
{
    m_binding.bind(&dataset, field);
    connect(&dataset, &Dataset::currentChanged, this, &DBText::refresh, Qt::UniqueConnection);
    refresh();
}

void DBText::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    refresh();
}

void DBText::refresh()
{
    const QVariant value = m_binding.value();
    if (!m_displayFormat.isEmpty() && !value.isNull()) {
        setText(DisplayFormat::formatNumber(value.toDouble(), m_displayFormat));
        return;
    }
    Field field(QString(), FieldType::String);
    field.setValue(value);
    setText(field.asString());
}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        EventGuard::run([&] { m_binding.write(checked ? m_checkedValue : m_uncheckedValue); });
    });
}

void DBCheckBox::setField(Dataset &dataset, const QString &field, const QVariant &checkedValue,
                          const QVariant &uncheckedValue)
{
    m_binding.bind(&dataset, field);
    m_checkedValue = checkedValue;
    m_uncheckedValue = uncheckedValue;
    connect(&dataset, &Dataset::currentChanged, this, &DBCheckBox::refresh, Qt::UniqueConnection);
    refresh();
}

void DBCheckBox::refresh()
{
    const QVariant value = m_binding.value();
    setChecked(!value.isNull() && value.toString() == m_checkedValue.toString());
}

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent, int columns)
    : QGroupBox(title, parent),
      m_buttons(new QButtonGroup(this)),
      m_columns(std::max(1, columns))
{
    new QGridLayout(this);
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) {
        EventGuard::run([&] {
            m_binding.write(m_values.value(id));
            if (onClick)
                onClick();
        });
    });
}

void DBRadioGroup::setField(Dataset &dataset, const QString &field, const QList<std::pair<QString, QVariant>> &items)
{
    m_binding.bind(&dataset, field);
    for (const auto &[caption, value] : items) {
        auto *button = new QRadioButton(caption, this);
        const int index = int(m_values.size());
        static_cast<QGridLayout *>(layout())->addWidget(button, index / m_columns, index % m_columns);
        m_buttons->addButton(button, int(m_values.size()));
        m_values.append(value);
    }
    connect(&dataset, &Dataset::currentChanged, this, &DBRadioGroup::refresh, Qt::UniqueConnection);
    refresh();
}

int DBRadioGroup::itemIndex() const { return m_buttons->checkedId(); }

void DBRadioGroup::refresh()
{
    const QVariant value = m_binding.value();
    int match = -1;
    for (int i = 0; i < m_values.size(); ++i)
        if (!value.isNull() && m_values[i].toString() == value.toString())
            match = i;
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(m_buttons->id(button) == match);
    m_buttons->setExclusive(true);
}
