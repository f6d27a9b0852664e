kl_fuzz(media SOURCES FuzzMedia.cpp LIBS kl_ui kl_audio SEEDS content/sprites/*.png content/sounds/*.wav)
