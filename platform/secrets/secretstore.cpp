/*
 * Keeps small secrets encrypted with AES-256-GCM under a 32-byte key read from a file. protect and
 * unprotect both go through loadKey, which opens the key file without following links and hands
 * the descriptor to readKeyFrom; only protect lets loadKey create a missing key through
 * createKeyFile. A blob is the 4 magic bytes, a 12-byte nonce, the ciphertext (as long as the
 * plain text) and a 16-byte tag. Both methods wipe the key they loaded before returning.
 */
#include "platform/secrets/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Key, nonce and tag lengths in bytes; a 10-byte value becomes a 4 + 12 + 10 + 16 = 42-byte blob.
constexpr int kSecretKeySize = 32;
constexpr int kSecretNonceSize = 12;
constexpr int kSecretTagSize = 16;
// Marks the blob layout; also authenticated as additional data.
constexpr char kSecretMagic[] = {'V', 'S', 'B', '1'};
constexpr int kSecretMagicSize = sizeof(kSecretMagic);

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Reads exactly the key from an open descriptor; the file must hold nothing else.
Result readKeyFrom(int fd, QByteArray *key)
{
    struct stat st
    {
    };
    // The checks run on the open descriptor, so they apply to the file actually read; only a
    // regular file of the effective user counts as a key.
    if (::fstat(fd, &st) != 0)
        return fromErrno(errno);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return kAccessDenied;
    // A key that others could read is tightened rather than given up, so values stay readable.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
        return fromErrno(errno);
    if (st.st_size != kSecretKeySize)
        return kFail;
    QByteArray buf(kSecretKeySize, Qt::Uninitialized);
    int got = 0;
    // read may return fewer bytes than asked or be interrupted, so the loop goes on until all 32
    // bytes arrived; an end of file before that is kFail.
    while (got < kSecretKeySize) {
        const ssize_t n = ::read(fd, buf.data() + got, size_t(kSecretKeySize - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? fromErrno(errno) : kFail;
        got += int(n);
    }
    *key = buf;
    return kOk;
}

// Writes a fresh key to a private temporary file and links it into place, so a second process
// racing to create the key either wins or reads the complete key of the first.
Result createKeyFile(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fromErrno(EACCES);
    unsigned char key[kSecretKeySize];
    if (RAND_bytes(key, kSecretKeySize) != 1)
        return kFail;
    // mkstemp replaces the six X characters in place, so tmpl then holds the temporary file's real
    // name for link and unlink below.
    QByteArray tmpl = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data()); // mode 0600
    if (fd < 0)
        return fromErrno(errno);
    Result r = kOk;
    if (::fchmod(fd, 0600) != 0 || ::write(fd, key, kSecretKeySize) != kSecretKeySize ||
        ::fsync(fd) != 0)
        r = fromErrno(errno ? errno : EIO);
    ::close(fd);
    OPENSSL_cleanse(key, sizeof key);
    // link fails with EEXIST when another process put its key there first; that counts as success,
    // and loadKey then reads the winner's key. The temporary name is removed in every case.
    if (r == kOk && ::link(tmpl.constData(), QFile::encodeName(path).constData()) != 0 &&
        errno != EEXIST)
        r = fromErrno(errno);
    ::unlink(tmpl.constData());
    return r;
}

} // namespace

const Result SecretStore::kBadBlob = fromErrno(EBADMSG);

SecretStore::SecretStore(const QString &keyFilePath) : m_keyFilePath(keyFilePath) {}

QString SecretStore::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/secret.key");
}

// Example: a result whose upper 16 bits are 0x8007, such as 0x80070002, gives 2; any other value
// is returned unchanged.
quint32 SecretStore::errorNumber(Result r)
{
    const quint32 u = static_cast<quint32>(r);
    return (u & 0xFFFF0000u) == 0x80070000u ? (u & 0xFFFFu) : u;
}

// create is true only from protect, so unprotect never makes a key. O_NOFOLLOW makes open fail
// when the key path is a symbolic link.
Result SecretStore::loadKey(bool create, QByteArray *key) const
{
    if (m_keyFilePath.isEmpty())
        return kInvalidArg;
    const QByteArray path = QFile::encodeName(m_keyFilePath);
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
        const Result r = createKeyFile(m_keyFilePath);
        if (failed(r))
            return r;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0)
        return fromErrno(errno);
    const Result r = readKeyFrom(fd, key);
    ::close(fd);
    return r;
}

Result SecretStore::protect(const QByteArray &plain, QByteArray *blob) const
{
    blob->clear();
    if (plain.isEmpty())
        return kOk;
    QByteArray key;
    Result r = loadKey(true, &key);
    if (failed(r))
        return r;

    // GCM adds no padding, so the ciphertext takes exactly plain.size() bytes between nonce and
    // tag.
    QByteArray out(kSecretMagicSize + kSecretNonceSize + plain.size() + kSecretTagSize,
                   Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    std::copy(kSecretMagic, kSecretMagic + kSecretMagicSize, out.data());
    unsigned char *nonce = o + kSecretMagicSize;
    unsigned char *cipher = nonce + kSecretNonceSize;
    unsigned char *tag = cipher + plain.size();
    if (RAND_bytes(nonce, kSecretNonceSize) != 1)
        r = kFail;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The key and nonce are set in a second init call after the nonce length; the update with a
    // null output feeds the magic as additional data, so altering those bytes breaks the tag.
    if (succeeded(r) &&
        (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSecretNonceSize, nullptr) != 1 ||
         EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                            reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1 ||
         EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                           reinterpret_cast<const unsigned char *>(kSecretMagic),
                           kSecretMagicSize) != 1 ||
         EVP_EncryptUpdate(ctx.get(), cipher, &len,
                           reinterpret_cast<const unsigned char *>(plain.constData()),
                           plain.size()) != 1))
        r = kFail;
    total = len;
    if (succeeded(r) &&
        (EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) != 1 ||
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kSecretTagSize, tag) != 1))
        r = kFail;
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    if (failed(r))
        return r;
    *blob = out;
    return kOk;
}

Result SecretStore::unprotect(const QByteArray &blob, QByteArray *plain) const
{
    plain->clear();
    if (blob.isEmpty())
        return kOk;
    // The size check keeps cipherSize below from going negative; a blob of exactly 32 bytes
    // carries empty plain text.
    if (blob.size() < kSecretMagicSize + kSecretNonceSize + kSecretTagSize ||
        !blob.startsWith(QByteArray::fromRawData(kSecretMagic, kSecretMagicSize)))
        return kBadBlob;
    QByteArray key;
    Result r = loadKey(false, &key);
    if (failed(r))
        return r;

    const auto *b = reinterpret_cast<const unsigned char *>(blob.constData());
    const unsigned char *nonce = b + kSecretMagicSize;
    const unsigned char *cipher = nonce + kSecretNonceSize;
    const int cipherSize = blob.size() - kSecretMagicSize - kSecretNonceSize - kSecretTagSize;
    const unsigned char *tag = cipher + cipherSize;

    QByteArray out(cipherSize, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The steps mirror protect, so a blob made under another key or with changed bytes gets
    // through here and fails at the tag check.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSecretNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, b, kSecretMagicSize) != 1 ||
        EVP_DecryptUpdate(ctx.get(), o, &len, cipher, cipherSize) != 1)
        r = kFail;
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    if (failed(r))
        return r;
    const int total = len;
    // The expected tag is set after the updates and DecryptFinal compares it; on a mismatch the
    // bytes already decrypted are wiped before kBadBlob is returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kSecretTagSize,
                            const_cast<unsigned char *>(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        return kBadBlob;
    }
    out.resize(total + len);
    *plain = out;
    return kOk;
}

} // namespace plat
