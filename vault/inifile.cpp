/*
 * Backs TIniFile with one session shared by every object open on the same path. The first,
 * outermost object loads the content, from the kept copy or from the file, and registers the
 * session; later objects join it. Entry reads and writes act on that in-memory content, and a
 * write that changes it marks the session dirty. Only the outermost object's UpdateFile writes,
 * streaming the serialised content into an atomic replacement of the file. Only its destructor
 * closes the session.
 */
#include "vault/inifile.h"

#include <QFileInfo>

#include "base/fileio.h"
#include "base/kaldrinoerror.h"
#include "vault/profilefile.h"
#include "vault/vaultsessions.h"

TIniFile::TIniFile(const QString& path)
    : m_path(path)
{
    VaultSessions& sessions = VaultSessions::instance();
    const QString key = VaultSessions::keyFor(path);
    // An open session for this key makes this object inner: its UpdateFile and its destructor do
    // nothing.
    if (auto open = sessions.find(key)) {
        m_session = std::move(open);
        return;
    }
    m_session = std::make_shared<VaultSession>();
    m_outermost = true;
    if (!sessions.takeKept(key, path, *m_session)) {
        m_session->key = key;
        std::string bytes;
        // An absent file leaves the content empty; an unreadable one is flagged, so UpdateFile
        // refuses to write over it and throws.
        switch (base::readWholeFile(path, bytes)) {
        case base::ReadStatus::Ok:
            m_session->content = ProfileFile::parse(std::move(bytes));
            m_session->onDisk = OnDisk::Source;
            break;
        case base::ReadStatus::Absent:
            break;
        case base::ReadStatus::Unreadable:
            m_session->unreadable = true;
            break;
        }
    }
    sessions.open(m_session);
}

TIniFile::~TIniFile()
{
    if (m_outermost)
        VaultSessions::instance().close(m_session);
}

void TIniFile::ForgetKeptContent()
{
    VaultSessions::instance().forgetKept();
}

std::string TIniFile::ReadEntry(std::string_view section, std::string_view key) const
{
    return m_session->content.read(section, key);
}

void TIniFile::ReadEntryInto(std::string_view section, std::string_view key, std::string& out) const
{
    m_session->content.read(section, key, out);
}

void TIniFile::WriteEntry(std::string_view section, std::string_view key, std::string_view value)
{
    if (m_session->content.write(section, key, value))
        m_session->dirty = true;
}

void TIniFile::ClearSection(std::string_view section)
{
    if (m_session->content.clearSection(section))
        m_session->dirty = true;
}

bool TIniFile::SectionHasKeys(std::string_view section) const
{
    return m_session->content.sectionHasKeys(section);
}

std::size_t TIniFile::SectionKeyCount(std::string_view section) const
{
    return m_session->content.keyCount(section);
}

void TIniFile::DeletePreviousVersions()
{
    // Setting dirty makes the next UpdateFile write even when no entry changed.
    m_session->deleteVersions = true;
    m_session->dirty = true;
}

void TIniFile::UpdateFile()
{
    if (!m_outermost || !m_session->dirty)
        return;
    VaultSession& data = *m_session;
    bool written = false;
    if (!data.unreadable) {
        // Content the next start could not read back is never written: the
        // vault would then read as empty, and every save after it fail.
        struct TooLarge { };
        // Streams the serialised pieces into the replacement, aborting through TooLarge as soon as
        // their running total passes kMaxVaultBytes.
        const auto produce = [&data](const std::function<void(std::string_view)>& put) {
            std::size_t total = 0;
            data.content.serialise(data.written, [&](std::string_view piece) {
                total += piece.size();
                if (total > static_cast<std::size_t>(base::kMaxVaultBytes))
                    throw TooLarge {};
                put(piece);
            });
        };
        try {
            written = base::replaceFileAtomically(m_path, produce,
                data.deleteVersions ? base::PreviousVersions::Delete : base::PreviousVersions::Keep);
        } catch (const TooLarge&) {
            written = false;
        }
    }
    data.onDisk = written ? OnDisk::Written : OnDisk::Unknown;
    if (!written) {
        const QString full = QFileInfo(m_path).isAbsolute() ? m_path : QFileInfo(m_path).absoluteFilePath();
        throw VaultWriteError("Impossible d'écrire dans " + full.toStdString());
    }
    // Cleared only after a successful write, so after a throw the changes and the request to
    // delete versions stay pending.
    data.dirty = false;
    data.deleteVersions = false;
}
