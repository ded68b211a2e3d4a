/*
 * Checks what the built VST3 bundle tells a host about itself. Two tests read the class list from
 * the bundle's factory through ModuleFacts, and two load the plug-in and question the running
 * instance. Names, versions, categories and parameter texts are compared literally, so a
 * deliberate change to one of them has to be made here too. Conditions that later lines rely on
 * use ASSERT, which ends the test at once; the rest use EXPECT, so one run can show several
 * differences.
 */
#include "BundleFixture.h"
#include "ModuleFacts.h"

TEST (BuiltBundle, FactoryPublishesTheProduct)
{
    ModuleFacts facts;
    juce::String error;
    ASSERT_TRUE (ModuleFacts::read (builtBundle(), facts, error)) << error;

    EXPECT_EQ (facts.vendor, "Dravik");
    EXPECT_EQ (facts.url, "");
    EXPECT_EQ (facts.email, "");

    // Looked up by category, so the order in which the factory lists its classes does not matter.
    const auto audioModule = std::find_if (facts.classes.begin(), facts.classes.end(),
                                           [] (const auto& c) { return c.category == "Audio Module Class"; });
    // Must stay an ASSERT: the lines below dereference the iterator.
    ASSERT_NE (audioModule, facts.classes.end());
    EXPECT_EQ (audioModule->name, "Brimsolt");
    EXPECT_EQ (audioModule->vendor, "Dravik");
    EXPECT_EQ (audioModule->version, "1.0.5");
    EXPECT_EQ (audioModule->subCategories, "Fx");

    const auto controllers = std::count_if (facts.classes.begin(), facts.classes.end(),
                                            [] (const auto& c) { return c.category == "Component Controller Class"; });
    EXPECT_EQ (controllers, 1);
}

// What the framework's VST3 client adds differs between the framework versions the plug-in builds
// with; the test is built with the same version as the bundle.
TEST (BuiltBundle, ClassesCarryTheFrameworksSdkVersion)
{
    ModuleFacts facts;
    juce::String error;
    ASSERT_TRUE (ModuleFacts::read (builtBundle(), facts, error)) << error;

   #if JUCE_MAJOR_VERSION >= 8
    const juce::String sdkVersion ("VST 3.7.12");
    const juce::StringArray categories { "Audio Module Class", "Component Controller Class", "Plugin Compatibility Class" };
   #else
    const juce::String sdkVersion ("VST 3.7.2");
    const juce::StringArray categories { "Audio Module Class", "Component Controller Class" };
   #endif

    // Both lists are sorted before they are compared, so order is ignored, but a missing,
    // additional or repeated category still fails.
    juce::StringArray published;
    for (const auto& c : facts.classes)
        published.add (c.category);

    published.sort (false);
    auto expected = categories;
    expected.sort (false);
    EXPECT_EQ (published, expected) << published.joinIntoString (", ");

    for (const auto& c : facts.classes)
    {
        // Adds the category to each failure message, since the checks in the loop are the same for
        // every class.
        SCOPED_TRACE (c.category);
        EXPECT_EQ (c.sdkVersion, sdkVersion);
        EXPECT_EQ (c.name, "Brimsolt");
        EXPECT_EQ (c.vendor, "Dravik");
        EXPECT_EQ (c.version, "1.0.5");
    }

   #if JUCE_MAJOR_VERSION >= 8
    // This class is expected only from framework version 8 on, so the lookup sits under the same
    // condition as the category list above.
    const auto compatibility = std::find_if (facts.classes.begin(), facts.classes.end(),
                                             [] (const auto& c) { return c.category == "Plugin Compatibility Class"; });
    ASSERT_NE (compatibility, facts.classes.end());
    EXPECT_EQ (compatibility->subCategories, "");
   #endif
}

TEST (BuiltBundle, DescriptionBusesAndFixedAnswers)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& description = plugin->description();
    EXPECT_EQ (description.name, "Brimsolt");
    EXPECT_EQ (description.manufacturerName, "Dravik");
    EXPECT_EQ (description.version, "1.0.5");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);

    auto& instance = plugin->instance();
    // The bus counts are asserted first because getBus returns null for an index that does not
    // exist, and the next lines dereference its result.
    ASSERT_EQ (instance.getBusCount (true), 1);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);
    // Hosts delay other tracks by the reported latency to keep them aligned; zero asks for no such
    // compensation.
    EXPECT_EQ (instance.getLatencySamples(), 0);

    // A single program is not published as a VST3 program list.
    EXPECT_LE (instance.getNumPrograms(), 1);
    if (instance.getNumPrograms() == 1)
        EXPECT_EQ (instance.getProgramName (0), "Brimsolt");
}

TEST (BuiltBundle, FiveParametersPlusBypass)
{
    // The texts are what a host displays, while the last field is the default's place in the range
    // from 0 to 1. For Azimuth that is (0 + 180) / 360 = 0.5, for Volume 100 / 150 = 2/3.
    struct Expected { const char* name; const char* lowest; const char* highest; const char* byDefault; float normalisedDefault; };
    const Expected expected[] = {
        { "Azimuth", "-180.00", "180.00", "0.00", 0.5f },
        { "Latency", "0.00", "150.00", "100.00", 2.0f / 3.0f },
        { "Volume", "0.00", "150.00", "100.00", 2.0f / 3.0f },
        { "Filter", "0.00", "150.00", "100.00", 2.0f / 3.0f },
        { "Mix", "0.00", "100.00", "100.00", 1.0f },
    };

    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->instance().getParameters();
    // The order counts as well as the number: the table's rows are matched by index, and Bypass is
    // expected last, at index 5.
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (256), expected[i].name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        // The current value equals the default only while nothing has been set, so this loop has
        // to run before the setParameter calls below. The tolerance is there because 2/3 has no
        // exact float.
        EXPECT_NEAR (parameter->getValue(), expected[i].normalisedDefault, 1e-6);
        EXPECT_NEAR (parameter->getDefaultValue(), expected[i].normalisedDefault, 1e-6);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected[i].byDefault);
        // 0 and 1 are the ends of the normalised range, so their texts show the lowest and highest
        // plain values.
        EXPECT_EQ (parameter->getText (0.0f, 64), expected[i].lowest);
        EXPECT_EQ (parameter->getText (1.0f, 64), expected[i].highest);
    }

    // Values snap to the 0.01 step and read back with two decimals.
    ASSERT_TRUE (plugin->setParameter ("Azimuth", -90.0f));
    // setParameter takes plain units here, not a normalised value: -90 reads back as -90.00.
    EXPECT_EQ (plugin->valueText ("Azimuth"), "-90.00");
    ASSERT_TRUE (plugin->setParameter ("Volume", 12.344f));
    EXPECT_EQ (plugin->valueText ("Volume"), "12.34");

    EXPECT_EQ (parameters[5]->getName (256), "Bypass");
    EXPECT_EQ (parameters[5]->getNumSteps(), 2);
    // Compares pointers: the parameter that the host's own bypass switch drives must be this very
    // one, not another with the same name.
    EXPECT_EQ (plugin->instance().getBypassParameter(), parameters[5]);
}
