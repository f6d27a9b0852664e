kl_fuzz(content SOURCES FuzzContent.cpp LIBS kl_app
        SEEDS content/assets/*.json content/templates/*.json content/scenes/*.json content/materials/*.json)
