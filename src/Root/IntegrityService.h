#pragma once

class DataModel;

// Once per launch: removes from the shown tile set the tiles that no record names (each removal saves the set) and
// the records that name no tile (in memory only; they leave the store with the set's next save).
class IntegrityService {
public:
    // `model`: the tile set held in memory, the one on screen (may be null: then nothing is done).
    explicit IntegrityService(DataModel* model) : m_model(model) {}

    void checkIntegrity();

private:
    DataModel* m_model = nullptr;
};
