kl_fuzz(persisted SOURCES fuzz_persisted.cpp LIBS kl_content SEEDS fuzz/seeds/persisted/*.pso)
