kl_fuzz(font SOURCES FuzzFont.cpp LIBS kl_ui PkgConfig::STB SEEDS content/fonts/*.ttf)
