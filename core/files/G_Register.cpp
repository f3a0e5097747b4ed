#include "core/files/G_Register.h"

#include <QSettings>
#include <array>

namespace {

const QString kConsole = QStringLiteral("Console");
const QString kDesktop = QStringLiteral("Desktop");
const QString kCommon = QStringLiteral("Desktop/Common");

// A missing value reads as empty text; a value of another kind is an error of
// the store, not something to guess a text from.
QString textValue(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid()) return QString();
    if (value.metaType().id() != QMetaType::QString)
        throw ERegistryException("Invalid data type for '" + key.toStdString() + "'");
    return value.toString();
}

} // namespace

// ---- TQvRegister

TQvRegister::TQvRegister(SettingsFactory factory)
    : factory_(factory ? std::move(factory) : SettingsFactory(&TQvRegister::nativeSettings)),
      console_(std::make_unique<TConsole>(this)), desktop_(std::make_unique<TDesktop>(this)) {}

TQvRegister::~TQvRegister() = default;

std::unique_ptr<QSettings> TQvRegister::nativeSettings(const QString& productKey) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Brennic"), productKey);
}

std::unique_ptr<QSettings> TQvRegister::openSettings() const {
    auto settings = factory_(productKey_);
    // Each product key is a store of its own: no falling back to the
    // organisation's or the system's values.
    settings->setFallbacksEnabled(false);
    return settings;
}

bool TQvRegister::Open(const QString& productKey) {
    productKey_ = productKey;
    if (productKey_.isEmpty()) return false;
    {
        const auto settings = openSettings();
        if (settings->status() != QSettings::NoError || settings->allKeys().isEmpty()) return false;
    }
    console_->Read();
    return true;
}

bool TQvRegister::store(const QString& group, const QString& name, QString& field,
                        const QString& value) const {
    const auto settings = openSettings();
    if (settings->status() != QSettings::NoError) return false;
    const QString key = group + u'/' + name;
    const QVariant old = settings->value(key);
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        // QSettings keeps a change it could not save in a cache shared by every
        // QSettings of the same file: later reads would see it and the next
        // successful save would write it. Put the old state back instead.
        if (old.isValid())
            settings->setValue(key, old);
        else
            settings->remove(key);
        return false;
    }
    field = value;
    return true;
}

// ---- TConsole

void TConsole::Read() {
    const auto settings = owner_->openSettings();
    if (settings->status() != QSettings::NoError || !settings->childGroups().contains(kConsole)) return;
    settings->beginGroup(kConsole);
    const std::array<std::pair<const char16_t*, QString*>, 11> fields{{
        {u"InstallPath", &InstallPath_},
        {u"DBconnStr", &DBconnStr_},
        {u"DBType", &DBType_},
        {u"SqlDBconnStr", &SqlDBconnStr_},
        {u"DBConnPW", &DBConnPW_},
        {u"AccessDBConnPw", &AccessDBConnPw_},
        {u"Caption", &Caption_},
        {u"Http", &Http_},
        {u"Email", &Email_},
        {u"CopyRight", &CopyRight_},
        {u"Administrator", &Administrator_},
    }};
    // All values are read before any is kept, so a bad one changes nothing.
    std::array<QString, 11> values;
    for (std::size_t i = 0; i < fields.size(); ++i)
        values[i] = textValue(*settings, QString::fromUtf16(fields[i].first));
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i].second = values[i];
}

bool TConsole::SetInstallPath(const QString& value) {
    return owner_->store(kConsole, QStringLiteral("InstallPath"), InstallPath_, value);
}

bool TConsole::SetCaption(const QString& value) {
    return owner_->store(kConsole, QStringLiteral("Caption"), Caption_, value);
}

bool TConsole::SetCopyRight(const QString& value) {
    return owner_->store(kConsole, QStringLiteral("CopyRight"), CopyRight_, value);
}

bool TConsole::SetDBType(const QString& value) {
    return owner_->store(kConsole, QStringLiteral("DBType"), DBType_, value);
}

void TConsole::Assign(const TConsole& source) {
    SetInstallPath(source.GetInstallPath());
    SetCaption(source.GetCaption());
    SetCopyRight(source.GetCopyRight());
}

// ---- TDesktop, TCommon

TDesktop::TDesktop(TQvRegister* owner)
    : owner_(owner), backGround_(std::make_unique<TBackGround>(this)),
      common_(std::make_unique<TCommon>(this)) {}

TDesktop::~TDesktop() = default;

bool TDesktop::SetRemoteHost(const QString& value) {
    return owner_->store(kDesktop, QStringLiteral("RemoteHost"), RemoteHost_, value);
}

bool TDesktop::SetLoginName(const QString& value) {
    return owner_->store(kDesktop, QStringLiteral("LoginName"), LoginName_, value);
}

bool TCommon::SetBackGround(const QString& value) {
    return owner_->owner_->store(kCommon, QStringLiteral("BackGround"), BackGround_, value);
}

void TCommon::Assign(const TCommon& source) {
    SetBackGround(source.GetBackGround());
}
