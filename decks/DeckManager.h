// The decks of the main window: pane ids of clonable decks, the deck manager that opens,
// numbers, closes and addresses them, the deck command broadcast, and the holder that
// follows the keyboard focus to the active deck. The docking windows are reached through
// IDeckPaneHost, which the application installs over the main frame.
#pragma once

#include <wx/string.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

inline constexpr int kAudioDeckKind = 5017;
inline constexpr int kAudioDeckCount = 9;
// The element deck's pane: a new deck without an anchor tabs with it.
inline constexpr int kElementDeckPaneId = 273;

// 501700..501709 (numbers 1 to 10).
bool IsAudioDeckPaneId(int id);
// ToAudioDeckBaseId (501700..501709 give 5017) is the media cue's, model/MediaItem.h:
// the output and the play boxes below the decks ask it too.
// 501700..501799 (numbers 1 to 100).
bool IsAudioDeckId(int id);

struct CPaneKey {
    int nKind = 0;
    int nNumber = 0;
    int GetPaneId() const { return nKind * 100 + nNumber - 1; }
};

// Codes of a deck command.
enum DeckCommandCode : int { DeckQueryClose = 1, DeckSettingsApplied = 2, DeckOutputCleared = 4, DeckStop = 8 };

struct CDeckCommand {
    bool handled = false;
    int code = 0;
};

class CDeckProperty {
public:
    virtual ~CDeckProperty() = default;
    wxString GetName() const { return m_name; }

protected:
    wxString m_name;
};

class CAudioDeckProperty : public CDeckProperty {
public:
    CAudioDeckProperty();
};

// The docking pane a clonable deck sits in, as the deck sees it.
class IDeckPane {
public:
    virtual ~IDeckPane() = default;
    virtual int GetId() const = 0;
    // Pane options 18 (no hide button, a menu button) and a minimum track size.
    virtual void SetOptions(int options, int minWidth, int minHeight) = 0;
};

// Mix-in of a clonable deck window.
class CClonableDeck {
public:
    virtual ~CClonableDeck();
    // Takes ownership of key.
    virtual void SetDeckPane(CPaneKey* key, IDeckPane* pane) = 0;
    virtual void HandleDeckCommand(CDeckCommand* command) = 0;
    // "Audio 3"; "New Deck 1" without a property; empty without a pane key.
    virtual wxString GetCaption() const;

    void SetPaneKey(CPaneKey* key, IDeckPane* pane);
    const CPaneKey* GetPaneKey() const { return m_paneKey.get(); }
    void SetProperty(std::unique_ptr<CDeckProperty> property) { m_property = std::move(property); }
    const CDeckProperty* GetProperty() const { return m_property.get(); }

private:
    std::unique_ptr<CPaneKey> m_paneKey;
    std::unique_ptr<CDeckProperty> m_property;
};

// The docking pane manager of the main frame, as the deck manager needs it.
class IDeckPaneHost {
public:
    virtual ~IDeckPaneHost() = default;
    virtual bool PaneExists(int paneId) const = 0;
    // The deck window of the pane, or null (no pane, no window, or not a clonable deck).
    virtual CClonableDeck* GetDeck(int paneId) const = 0;
    virtual IDeckPane* GetPane(int paneId) = 0;
    // Makes the docking pane, docked left with the given size, and shows it. False when
    // the manager gives no pane.
    virtual bool CreateDockingPane(int paneId, int width, int height) = 0;
    // Makes the deck window of an existing pane for its kind and attaches it; null when
    // the kind has no window class.
    virtual CClonableDeck* CreateDeckWindow(int paneId) = 0;
    // Tabs the pane together with the target pane.
    virtual void TabWith(int paneId, int targetId) = 0;
    // The crossfade bars forget the pane.
    virtual void ForgetCrossfadePane(int paneId) = 0;
    // Detaches and destroys the deck window, then the docking pane.
    virtual void DestroyPane(int paneId) = 0;
    // Offers the new deck window to the active-deck holder.
    virtual void RegisterDeck(CClonableDeck* deck) = 0;
    // The pixel size of the deck part's dialog (template 6586).
    virtual void GetDeckTemplateSize(int& width, int& height) const = 0;
};

class CDeckManager {
public:
    // The host is not owned; null means the main frame is not there.
    void SetHost(IDeckPaneHost* host) { m_host = host; }
    IDeckPaneHost* GetHost() const { return m_host; }

    void RegisterDeckKinds();
    void RegisterKind(int kind, int count) { m_kinds[kind] = count; }
    int GetDeckCount(int kind) const;
    // Pane id of the existing pane with the highest number, or 0.
    int FindLastDeckPane(int kind) const;
    std::unique_ptr<CPaneKey> NextFreePaneKey(int kind) const;
    bool CanAddDeck(int kind) const { return NextFreePaneKey(kind) != nullptr; }
    std::vector<unsigned> ListDeckPaneIds(int kind) const;
    // Pane id of the deck, or 0 when the deck or its key is null or its pane is not there.
    int FindDeckPane(const CClonableDeck* deck) const;
    CClonableDeck* ShowDeck(int kind);
    CClonableDeck* CreateDeckWindow(int paneId, int anchorId, bool tab);
    bool AttachRestoredPane(int paneId);
    void ClosePane(int paneId);
    void DestroyDeckWindow(int paneId);
    void CloseDecksOfKind(int kind);
    void BroadcastToDecks(int kind, CDeckCommand* command);
    int GetCreatingPaneId() const { return m_creatingPaneId; }

private:
    IDeckPaneHost* m_host = nullptr;
    std::map<int, int> m_kinds;
    int m_creatingPaneId = 0;
};

CDeckManager& TheDeckManager();

// Follows the keyboard focus to the deck it lies in. Windows are opaque here; the
// window layer gives the tests it needs.
class CActiveDeckHolder {
public:
    using Window = const void*;
    struct Services {
        // True, with the source id, when the window is a preview-source deck.
        std::function<bool(Window window, int& sourceId)> previewSource;
        // The focus window is the deck, a child of it, or its owner/parent is a child of it.
        std::function<bool(Window deck, Window focus)> contains;
        // Refreshes the previews for the deck's source id.
        std::function<void(int sourceId)> refreshPreviews;
    };

    explicit CActiveDeckHolder(Services services) : m_services(std::move(services)) {}
    virtual ~CActiveDeckHolder() = default;

    void RegisterDeck(Window window);
    // A destroyed deck leaves the holder.
    void UnregisterDeck(Window window);
    void UpdateActiveDeck(Window focus);
    void SetActiveDeck(Window window);
    Window GetActiveDeck() const { return m_recency.empty() ? nullptr : m_recency.front(); }
    size_t GetRegisteredCount() const { return m_registered.size(); }

private:
    Services m_services;
    std::list<Window> m_recency;
    std::set<Window> m_registered;
    Window m_lastFocus = nullptr;
};
