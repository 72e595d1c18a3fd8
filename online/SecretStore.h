// Where the online services keep their tokens and consumer secrets: the session's
// Secret Service when there is one, else a file of our own in the user's configuration
// folder that only the user may read. Nothing of it goes to the settings file.
#pragma once

#include <wx/string.h>

#include <memory>
#include <optional>

class IProfileValues;

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Nothing when the key holds no value.
    virtual std::optional<wxString> Lookup(const wxString& key) = 0;
    // An empty value removes the key. False when the store could not be written.
    virtual bool Store(const wxString& key, const wxString& value) = 0;
};

// A file of "key=value" lines (both percent-escaped), mode 0600 in a folder of mode 0700,
// replaced as a whole on every change.
class CFileSecretStore : public ISecretStore {
public:
    explicit CFileSecretStore(const wxString& path);
    std::optional<wxString> Lookup(const wxString& key) override;
    bool Store(const wxString& key, const wxString& value) override;
    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
};

// The Secret Service of the session; null when the session has none running.
std::unique_ptr<ISecretStore> OpenSessionSecretStore();

// The program's store: the session's Secret Service, else the file "secrets" in the
// program's configuration folder. Tests install their own.
ISecretStore& GetSecretStore();
void SetSecretStore(std::unique_ptr<ISecretStore> store);

// Takes a plain value out of the settings file: through removeFromProfile when given,
// else by writing it empty.
void RemovePlainValue(IProfileValues* profile, const wxString& section, const wxString& key,
                      void (*removeFromProfile)(const wxString& section, const wxString& key));
// The value of a key; when the store has none and the profile still holds a plain value
// under section/name, that value moves into the store and leaves the profile
// (removeFromProfile deletes it there).
wxString ReadSecretMovingPlainValue(ISecretStore& store, const wxString& key, IProfileValues* profile,
                                    const wxString& section, void (*removeFromProfile)(const wxString& section,
                                                                                       const wxString& key));
// The same with the value named storeKey in the store and profileKey in the profile.
wxString ReadSecretMovingPlainValue(ISecretStore& store, const wxString& storeKey, IProfileValues* profile,
                                    const wxString& section, const wxString& profileKey,
                                    void (*removeFromProfile)(const wxString& section, const wxString& key));
