# The shipped font, and two small ones (tools/fonts/tiny_font.py) that mutations get through faster.
kl_fuzz(font SOURCES FuzzFont.cpp LIBS kl_render kl_ui SEEDS content/fonts/*.ttf fuzz/seeds/font/*.ttf)
