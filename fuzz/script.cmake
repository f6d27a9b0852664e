kl_fuzz(script SOURCES FuzzScript.cpp LIBS kl_app SEEDS fuzz/seeds/script/*.json)
