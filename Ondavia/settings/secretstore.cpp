/*
 * Seals credential strings for the settings file with AES-256-GCM and opens them again.
 * SecretStore::instance() settles on a provider, a key file or the desktop secret service, and the
 * store fetches the key from it on first need and keeps it. protect() and unprotect() get that key
 * through key() and leave the work to encrypt() and decrypt(), with the setting's name as
 * authenticated data. One mutex guards both the process-wide slot and the cached key. Failure
 * travels upwards as an empty or absent result.
 */
#include "settings/secretstore.h"
#include "logcategories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <qt5keychain/keychain.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QLatin1String kPrefix("odv1$");
const QLatin1String kKeychainService("Ondavia");
const QLatin1String kKeychainKey("settings-key");

// Not recursive: a provider's key() runs while this is held, so it must not call back into
// SecretStore::instance(), install(), protect() or unprotect(), or the thread would block on
// itself.
QMutex &storeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<SecretStore> &storeSlot()
{
    static std::unique_ptr<SecretStore> slot;
    return slot;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size) != 1)
        return QByteArray();
    return bytes;
}

// The result is nonce, ciphertext and tag in one array. GCM adds no padding, so 5 bytes of text
// give 12 + 5 + 16 = 33. The key must hold 32 bytes, because OpenSSL reads that many from the
// pointer without being told a length.
QByteArray encrypt(const QByteArray &key, const QByteArray &aad, const QByteArray &plain)
{
    const QByteArray nonce = randomBytes(kNonceSize);
    if (nonce.isEmpty())
        return QByteArray();
    QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    std::copy(nonce.begin(), nonce.end(), out.begin());

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // The nonce length has to be set before the call that takes the key and the nonce, hence two
    // init steps.
    bool ok = ctx
        && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData())) == 1;
    int len = 0;
    // With a null output the first update takes in the authenticated data, which must come before
    // the text. The second overwrites len with the count of text bytes, and the final step writes
    // from there.
    ok = ok
        && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                             aad.size()) == 1
        && EVP_EncryptUpdate(ctx, dst + kNonceSize, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             plain.size()) == 1;
    int tail = 0;
    // The tag can be fetched only after the final step.
    ok = ok && EVP_EncryptFinal_ex(ctx, dst + kNonceSize + len, &tail) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, dst + kNonceSize + plain.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? out : QByteArray();
}

std::optional<QByteArray> decrypt(const QByteArray &key, const QByteArray &aad, const QByteArray &sealed)
{
    // 28 bytes are the least a sealed value can have, a nonce and a tag around no text. The check
    // keeps textSize from going negative.
    if (sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const int textSize = sealed.size() - kNonceSize - kTagSize;
    const auto *src = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(textSize, '\0');
    // A copy, since the control call that sets the tag takes a non-const pointer.
    QByteArray tag = sealed.right(kTagSize);

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx
        && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                              src) == 1;
    int len = 0;
    ok = ok
        && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                             aad.size()) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &len, src + kNonceSize,
                             textSize) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    int tail = 0;
    // The final step compares the tag and fails for a wrong key, another name or altered bytes.
    // Until it succeeds the text in plain is unverified, so it is dropped on failure.
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + len, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace

// ---- key file ---------------------------------------------------------------------------

FileSecretKeyProvider::FileSecretKeyProvider(const QString &path) : m_path(path) {}

QString FileSecretKeyProvider::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quenvale/Ondavia.key");
}

QString FileSecretKeyProvider::description() const
{
    return QStringLiteral("key file %1").arg(m_path);
}

QByteArray FileSecretKeyProvider::key()
{
    const QByteArray native = QFile::encodeName(m_path);
    QFile file(m_path);
    if (file.exists()) {
        struct stat st {};
        // Any group or other bit counts: 0644 & 077 is 044, so the mode is tightened, while 0600 &
        // 077 is 0.
        if (::stat(native.constData(), &st) == 0 && (st.st_mode & 077) != 0) {
            qCWarning(lcDesktop).noquote() << "The settings key file was readable by others; its mode is now 0600:" << m_path;
            ::chmod(native.constData(), S_IRUSR | S_IWUSR);
        }
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
        // A damaged file is left in place, not replaced: a new key could not open the values
        // sealed under the old one.
        if (key.size() != kKeySize) {
            qCWarning(lcDesktop).noquote() << "The settings key file is damaged:" << m_path;
            return QByteArray();
        }
        return key;
    }

    const QString folder = QFileInfo(m_path).path();
    if (!QDir().mkpath(folder))
        return QByteArray();
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    const QByteArray key = randomBytes(kKeySize);
    if (key.isEmpty())
        return QByteArray();
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return QByteArray();
    // The temporary file takes the mode before the key is in it.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // 32 bytes make 44 base64 characters, and the line break is trimmed off on reading. A failed
    // write shows up in commit(), which then returns false and leaves the target as it was.
    out.write(key.toBase64() + '\n');
    if (!out.commit())
        return QByteArray();
    ::chmod(native.constData(), S_IRUSR | S_IWUSR);
    return key;
}

// ---- desktop secret service -----------------------------------------------------------

KeychainSecretKeyProvider::KeychainSecretKeyProvider() = default;

QString KeychainSecretKeyProvider::description() const
{
    return QStringLiteral("desktop secret service");
}

namespace {

// Runs a QtKeychain job to its end in a local event loop.
void runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The jobs live on the caller's stack, so they must not delete themselves when they finish.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

} // namespace

QByteArray KeychainSecretKeyProvider::key()
{
    // A failure is remembered as long as the provider lives: once Unavailable, the service is not
    // asked again.
    if (!m_key.isEmpty() || m_state == State::Unavailable)
        return m_key;
    QKeychain::ReadPasswordJob read(kKeychainService);
    read.setKey(kKeychainKey);
    runJob(read);
    if (read.error() == QKeychain::NoError) {
        const QByteArray key = QByteArray::fromBase64(read.binaryData());
        if (key.size() == kKeySize) {
            m_state = State::Available;
            m_key = key;
            return m_key;
        }
    }
    // Errors other than a missing entry end here, so that a key which merely could not be read is
    // not overwritten by a new one.
    if (read.error() != QKeychain::NoError && read.error() != QKeychain::EntryNotFound) {
        m_state = State::Unavailable;
        return QByteArray();
    }
    const QByteArray key = randomBytes(kKeySize);
    QKeychain::WritePasswordJob write(kKeychainService);
    write.setKey(kKeychainKey);
    write.setBinaryData(key.toBase64());
    runJob(write);
    if (write.error() != QKeychain::NoError) {
        m_state = State::Unavailable;
        return QByteArray();
    }
    m_state = State::Available;
    m_key = key;
    return m_key;
}

// More than a probe: it may create the key and store it in the service, and it waits in an event
// loop for the answer.
bool KeychainSecretKeyProvider::available()
{
    return !key().isEmpty();
}

// ---- store ------------------------------------------------------------------------------

SecretStore::SecretStore(std::unique_ptr<SecretKeyProvider> provider) : m_provider(std::move(provider)) {}

SecretStore::~SecretStore() = default;

SecretStore &SecretStore::instance()
{
    QMutexLocker lock(&storeMutex());
    auto &slot = storeSlot();
    if (slot)
        return *slot;

    // A value other than "file" or "keychain" counts as unset. An existing key file wins over the
    // service, since values sealed under it would not open with another key. A forced keychain is
    // not tried here and has no fallback.
    const QByteArray forced = qgetenv("ONDAVIA_SECRET_STORE");
    const QString keyFile = FileSecretKeyProvider::defaultPath();
    std::unique_ptr<SecretKeyProvider> provider;
    if (forced == "keychain") {
        provider = std::make_unique<KeychainSecretKeyProvider>();
    } else if (forced != "file" && !QFileInfo::exists(keyFile) && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        auto keychain = std::make_unique<KeychainSecretKeyProvider>();
        // The provider that answered already holds the key, so the store's first key() does not
        // ask the service again.
        if (keychain->available())
            provider = std::move(keychain);
    }
    if (!provider)
        provider = std::make_unique<FileSecretKeyProvider>(keyFile);
    slot = std::make_unique<SecretStore>(std::move(provider));
    return *slot;
}

// The previous store is destroyed, so a reference got earlier from instance() must not be used
// afterwards.
void SecretStore::install(std::unique_ptr<SecretStore> store)
{
    QMutexLocker lock(&storeMutex());
    storeSlot() = std::move(store);
}

QByteArray SecretStore::key()
{
    QMutexLocker lock(&storeMutex());
    // An empty key does not count as cached: the provider is asked again at the next call.
    if (m_key.isEmpty())
        m_key = m_provider->key();
    return m_key;
}

// Looks at the prefix alone; a text that passes may still fail to open.
bool SecretStore::isProtected(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

QString SecretStore::protect(const QString &name, const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    const QByteArray k = key();
    if (k.isEmpty()) {
        qCWarning(lcDesktop).noquote() << "No key for the protected settings (" << m_provider->description()
                             << "); the value of" << name << "is not stored";
        return QString();
    }
    // Each call draws a new nonce, so the same value protected twice gives different texts.
    // Because the name is authenticated too, a text moved to another name, or kept after a setting
    // is renamed, no longer opens.
    const QByteArray sealed = encrypt(k, name.toUtf8(), plain.toUtf8());
    if (sealed.isEmpty())
        return QString();
    return kPrefix + QString::fromLatin1(sealed.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> SecretStore::unprotect(const QString &name, const QString &stored)
{
    if (!isProtected(stored))
        return std::nullopt;
    const QByteArray k = key();
    if (k.isEmpty())
        return std::nullopt;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1(), QByteArray::Base64UrlEncoding);
    const auto plain = decrypt(k, name.toUtf8(), sealed);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}
