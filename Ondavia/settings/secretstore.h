#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Where the key that protects the credentials in the settings file lives.
class SecretKeyProvider
{
public:
    virtual ~SecretKeyProvider() = default;
    // The 32-byte key, created on first use; empty when none can be had.
    virtual QByteArray key() = 0;
    virtual QString description() const = 0;
};

// A key in a file of its own, mode 0600 in a folder of mode 0700, outside the
// data folder (so that backups and copies of the data never carry it).
class FileSecretKeyProvider : public SecretKeyProvider
{
public:
    explicit FileSecretKeyProvider(const QString &path);
    QByteArray key() override;
    QString description() const override;
    QString path() const { return m_path; }
    // <XDG config home>/Quenvale/Ondavia.key
    static QString defaultPath();

private:
    QString m_path;
};

// A key kept by the desktop's secret service (through QtKeychain).
class KeychainSecretKeyProvider : public SecretKeyProvider
{
public:
    KeychainSecretKeyProvider();
    QByteArray key() override;
    QString description() const override;
    // True when a secret service answered (the key was read or written).
    bool available();

private:
    enum class State { Unknown, Available, Unavailable };
    State m_state = State::Unknown;
    QByteArray m_key;
};

// Protects the credentials kept in the settings file (passwords, session keys):
// each is encrypted with AES-256-GCM under a per-user key, bound to the name of
// its settings key, and written as text of the form "odv1$" + base64url.
class SecretStore
{
public:
    explicit SecretStore(std::unique_ptr<SecretKeyProvider> provider);
    ~SecretStore();

    // The process-wide store. Its key comes from the key file when one exists,
    // else from the desktop secret service when one answers, else from a new
    // key file. ONDAVIA_SECRET_STORE=file or =keychain forces one of the two.
    static SecretStore &instance();
    // Replaces the process-wide store; null makes the next instance() choose again.
    static void install(std::unique_ptr<SecretStore> store);

    // The protected text of a value; an empty value stays empty. Empty too when
    // no key can be had, so that nothing is ever stored in clear.
    QString protect(const QString &name, const QString &plain);
    // The plain value of a protected text, or nothing when the text is not in
    // protected form or does not open under this key and name.
    std::optional<QString> unprotect(const QString &name, const QString &stored);
    static bool isProtected(const QString &stored);

    SecretKeyProvider &provider() { return *m_provider; }

private:
    QByteArray key();

    std::unique_ptr<SecretKeyProvider> m_provider;
    QByteArray m_key;
};
