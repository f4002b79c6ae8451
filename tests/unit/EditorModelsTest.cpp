/*
 * Checks the models that carry modulator values and shown flags to the editor. The mono and poly
 * models read through their access interfaces, implemented here by a fake whose arrays the test
 * sets directly. The mono model writes each source as a numbered property of its ValueTree, so a
 * listener can count which properties change on each update. The poly model copies whole tables
 * that are read per modulator index. ModulationsModel keeps shown flags as tree properties, and a
 * State object mirrors them into arrays and calls onChange.
 */
#include "ui/editor/models/ModulationsModel.h"
#include "ui/editor/models/MonoModulatorsModel.h"

#include "ui/editor/models/PolyModulatorsModel.h"

#include <gtest/gtest.h>

namespace
{
// Each getValues copies from this fake's own arrays. The poly overloads copy only row k, so rows
// the caller did not ask for keep their contents.
struct FakeModulatorValues : qvl::IMonoModulatorValuesAccess, qvl::IPolyModulatorValuesAccess
{
    void getValues (float (&values)[qvl::numMonoModulators]) override
    {
        std::copy (std::begin (mono), std::end (mono), values);
    }

    void getValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int k) override
    {
        std::copy (std::begin (poly[k]), std::end (poly[k]), values[k]);
    }

    void getBaseValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int k) override
    {
        std::copy (std::begin (base[k]), std::end (base[k]), values[k]);
    }

    float mono[qvl::numMonoModulators] {};
    float poly[qvl::numPolyModulators][qvl::maxVoices] {};
    float base[qvl::numPolyModulators][qvl::maxVoices] {};
};

struct CountingListener : juce::ValueTree::Listener
{
    // Records the name of every changed property in order, so a test sees both how many
    // notifications an update made and for which properties.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { changed.add (property.toString()); }
    juce::StringArray changed;
};

class EditorModels : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    FakeModulatorValues values;
};
} // namespace

TEST_F (EditorModels, MonoModelMirrorsTheTenSourcesAndNotifiesOnlyChanges)
{
    qvl::MonoModulatorsModel model (values);
    auto tree = model.getTree();
    EXPECT_EQ (tree.getType().toString(), "QuorvelMonoModulatorsModel");
    EXPECT_EQ (tree.getNumProperties(), 0);

    CountingListener listener;
    tree.addListener (&listener);

    values.mono[0] = 0.25f;
    values.mono[9] = -1.0f;
    model.update();
    // On the first update all ten sources become new properties, so there are ten notifications
    // even though eight of the sources are still zero.
    EXPECT_EQ (tree.getNumProperties(), 10);
    EXPECT_DOUBLE_EQ ((double) tree["0"], 0.25);
    EXPECT_DOUBLE_EQ ((double) tree["9"], -1.0);
    EXPECT_EQ (listener.changed.size(), 10);

    // Still sources: no notification at all; one moving source: one notification.
    listener.changed.clear();
    model.update();
    EXPECT_TRUE (listener.changed.isEmpty());
    values.mono[5] = 0.5f;
    model.update();
    EXPECT_EQ (listener.changed, juce::StringArray ("5"));

    tree.removeListener (&listener);
}

TEST_F (EditorModels, PolyModelCopiesBothTablesAndGivesZerosOutsideItsRows)
{
    qvl::PolyModulatorsModel model (values);
    for (int k = 0; k < qvl::numPolyModulators; ++k)
        for (int v = 0; v < qvl::maxVoices; ++v)
        {
            // Each value encodes its row and voice as k * 100 + v, negated in the base table, so a
            // swapped row, voice or table shows up as a wrong number.
            values.poly[k][v] = (float) (k * 100 + v);
            values.base[k][v] = (float) -(k * 100 + v);
        }

    // Before any update the model returns zeros even though the fake already holds values, so
    // getValues reads the model's own copy and not the fake's arrays.
    EXPECT_EQ (model.getValues (5)[15], 0.0f);
    model.update();

    for (int k = 0; k < qvl::numPolyModulators; ++k)
    {
        EXPECT_EQ (model.getValues (k)[3], (float) (k * 100 + 3));
        EXPECT_EQ (model.getBaseValues (k)[15], (float) -(k * 100 + 15));
    }

    // An index below zero or past the table gives a row of zeros in both tables.
    for (int bad : { -1, 6, 1000 })
    {
        EXPECT_EQ (model.getValues (bad)[0], 0.0f);
        EXPECT_EQ (model.getBaseValues (bad)[15], 0.0f);
    }
}

TEST_F (EditorModels, ModulationsModelStartsWithTheMonoSourcesOff)
{
    qvl::ModulationsModel model;
    auto tree = model.getTree();
    EXPECT_EQ (tree.getType().toString(), "ModulationsModel");
    // The ten mono properties, Macro1 to Lfo6, exist from construction. The poly properties are
    // absent until they are first written.
    EXPECT_EQ (tree.getNumProperties(), 10);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "Macro1");
    EXPECT_EQ (tree.getPropertyName (9).toString(), "Lfo6");
    EXPECT_FALSE (tree.hasProperty ("VectorSpace1X"));
}

TEST_F (EditorModels, StateFollowsTheTreeFromTheValuesItFindsAtConstruction)
{
    qvl::ModulationsModel model;
    auto tree = model.getTree();
    qvl::ModulationsModel::setMonoModulatorShown (tree, qvl::MonoModulatorId::Lfo2, true);
    qvl::ModulationsModel::setPolyModulatorShown (tree, qvl::PolyModulatorId::VectorSpace3Y, true);

    // The State reads the flags already set in the tree when it is constructed, so Lfo2 and
    // VectorSpace3Y start shown.
    qvl::ModulationsModel::State state (tree);
    EXPECT_TRUE (state.isShown (qvl::MonoModulatorId::Lfo2));
    EXPECT_TRUE (state.isShown (qvl::PolyModulatorId::VectorSpace3Y));
    EXPECT_FALSE (state.isShown (qvl::MonoModulatorId::Macro1));

    int calls = 0;
    state.onChange = [&] { ++calls; };
    qvl::ModulationsModel::setMonoModulatorShown (tree, qvl::MonoModulatorId::Macro2, true);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (state.monoShown[1]);
    // Writing the value a property already holds gives no second callback.
    qvl::ModulationsModel::setMonoModulatorShown (tree, qvl::MonoModulatorId::Macro2, true);
    EXPECT_EQ (calls, 1);

    // First write of a poly source adds its property.
    qvl::ModulationsModel::setPolyModulatorShown (tree, qvl::PolyModulatorId::VectorSpace2Y, true);
    EXPECT_EQ (calls, 2);
    // VectorSpace2Y maps to poly index 3.
    EXPECT_TRUE (state.polyShown[3]);

    // Other properties and other trees are not this state's business.
    tree.setProperty ("Unrelated", true, nullptr);
    juce::ValueTree other ("ModulationsModel");
    other.setProperty ("Macro1", true, nullptr);
    EXPECT_EQ (calls, 2);

    // Bad ids are ignored.
    qvl::ModulationsModel::setMonoModulatorShown (tree, 10, true);
    qvl::ModulationsModel::setPolyModulatorShown (tree, -1, true);
    EXPECT_EQ (calls, 2);

    // Without a callback the state keeps its flags as they are.
    state.onChange = nullptr;
    qvl::ModulationsModel::setMonoModulatorShown (tree, qvl::MonoModulatorId::Macro2, false);
    // The tree now holds false for Macro2, but the State's flag stays true because no callback is
    // set.
    EXPECT_TRUE (state.monoShown[1]);
}
