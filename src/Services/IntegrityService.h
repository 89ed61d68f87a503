#pragma once

class DataModelHost;

// Once per launch: removes from the shown tile set the tiles that no record names (each removal saves the set) and
// the records that name no tile (in memory only; they leave the store with the set's next save).
class IntegrityService {
public:
    // `appState`: the application state whose current model is checked (may be null: then nothing is done).
    explicit IntegrityService(DataModelHost* appState) : m_appState(appState) {}

    void checkIntegrity();

private:
    DataModelHost* m_appState = nullptr;
};
