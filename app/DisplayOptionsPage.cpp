/*
 * Edits the theme and the font size of one options section through a combo box and a spin box. The
 * two widgets hold the state: setOptions fills them and options reads them back, while load and
 * save add the JSON conversion on either side.
 */
#include "app/DisplayOptionsPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

DisplayOptionsPage::DisplayOptionsPage(QWidget* parent) : OptionsPage(parent)
{
    auto* form = new QFormLayout(this);
    m_theme = new QComboBox(this);
    m_theme->setObjectName(QStringLiteral("displayTheme"));
    // The enum value travels as item data, so entries can be reordered without changing what is
    // saved.
    m_theme->addItem(QStringLiteral("浅色"), static_cast<int>(Theme::Light));
    m_theme->addItem(QStringLiteral("深色"), static_cast<int>(Theme::Dark));
    form->addRow(QStringLiteral("主题"), m_theme);

    m_fontSize = new QSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("displayFontSize"));
    m_fontSize->setRange(DisplayOptions::kFontPxMin, DisplayOptions::kFontPxMax);
    m_fontSize->setSuffix(QStringLiteral(" px"));
    form->addRow(QStringLiteral("表格和下单板字号"), m_fontSize);
    auto* note = new QLabel(QStringLiteral("大屏幕可选较大字号；红涨绿跌在两种主题中不变。"), this);
    note->setWordWrap(true);
    form->addRow(note);

    // Filled before the signals are connected, so building the page emits no optionsChanged.
    setOptions(DisplayOptions());
    connect(m_theme, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DisplayOptionsPage::optionsChanged);
    connect(m_fontSize, QOverload<int>::of(&QSpinBox::valueChanged), this, &DisplayOptionsPage::optionsChanged);
}

void DisplayOptionsPage::load(const QJsonObject& contents)
{
    // The window's reader says the section's problems; the page shows what it made of them.
    setOptions(DisplayOptions::fromJson(contents, nullptr));
}

QJsonObject DisplayOptionsPage::save() const
{
    return options().toJson();
}

DisplayOptions DisplayOptionsPage::options() const
{
    DisplayOptions options;
    options.theme = static_cast<Theme>(m_theme->currentData().toInt());
    options.fontPx = m_fontSize->value();
    return options;
}

// Changing both values later emits optionsChanged twice; at the first signal options() still
// returns the old font size.
void DisplayOptionsPage::setOptions(const DisplayOptions& options)
{
    // findData gives -1 for a theme without an entry, which leaves nothing selected, so a new
    // Theme value needs an item in the constructor.
    m_theme->setCurrentIndex(m_theme->findData(static_cast<int>(options.theme)));
    m_fontSize->setValue(options.fontPx);
}
