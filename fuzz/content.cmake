kl_fuzz(content SOURCES FuzzContent.cpp LIBS kl_app
        SEEDS content/project.json content/assets/*.json content/templates/*.json content/scenes/*.json
              content/materials/*.json)
