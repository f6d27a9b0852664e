kl_fuzz(preferences SOURCES FuzzPreferences.cpp LIBS kl_platform SEEDS fuzz/seeds/preferences/*.json)
