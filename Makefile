# make run   builds everything (release) and runs the program's main job on the built-in sample data
# make test  builds the test configuration (sanitizers) and runs every test
# make fuzz-long  builds the fuzz targets and runs them all at once, each until it has run
#                 FUZZ_RUNS inputs (default 10 million) or for FUZZ_SECONDS (default 21600) at most
# make picture makes docs/showcase.png anew: the contact sheet of the showcase that make run runs
#              without a display (the test readme_showcase_picture_is_current holds the two alike)
# make bench builds the release configuration and runs every benchmark (BENCH=map,search: only
#            those), printing their figures as one table (docs/benchmarks.md lists its rows); without BENCH also
#            velko-route against Routino's router on one network, when Routino is installed, and
#            (also with BENCH naming search) velko-search against sqlite3's FTS5 trigram index
JOBS ?= $(shell nproc)
# WERROR=ON makes every compiler warning fail the build (CI sets it), WERROR=OFF undoes that; a build
# folder keeps the choice until it is given again, so later builds in it stay incremental.
CONFIGURE_FLAGS = $(if $(WERROR),-DVELKO_WERROR=$(WERROR))

# The first target: `make` alone lists what it can do.
help:
	@echo "make help           this list"
	@echo "make run            builds everything (release) and runs the program on the sample device"
	@echo "make test           builds the test configurations (sanitizers, threads) and runs every test"
	@echo "make build-release  builds build/release: the program and the tools (build/release/bin), the benchmarks"
	@echo "make build-test     builds build/test with AddressSanitizer and UndefinedBehaviorSanitizer"
	@echo "make build-tsan     builds build/tsan with ThreadSanitizer (the threaded tests)"
	@echo "make picture        makes docs/showcase.png anew from the showcase of the release build's sample device"
	@echo "make bench          builds the release configuration and runs the benchmarks (BENCH=map,search: only those)"
	@echo "make fuzz           builds the fuzz targets (needs clang)"
	@echo "make fuzz-long      runs every fuzz target (FUZZ_RUNS inputs or FUZZ_SECONDS at most)"
	@echo "make deps           installs the missing Debian packages of every target (each target but help and"
	@echo "                    clean first installs those it uses; VELKO_SKIP_DEPS=1 skips that step)"
	@echo "make format         formats the sources with clang-format"
	@echo "make format-check   fails when a source differs from .clang-format (CI runs it)"
	@echo "make clean          removes the builds, keeping the working device, the voice caches and the fuzz corpora"
	@echo "JOBS=N              parallel build jobs (default: the number of cores)"
	@echo "WERROR=ON           compiler warnings fail the build (as in CI)"
# The compiler cache is shared by every clone of the project on this machine (ccache's own cache
# folder). The builds of every configuration fill about 20 GB of it: where the user has set no limit
# of their own (ccache's default of 5 GB), the project's builds keep up to 20 GB; a limit the user set
# (in ccache.conf or CCACHE_MAXSIZE) stands as it is.
export CCACHE_BASEDIR ?= $(abspath $(dir $(lastword $(MAKEFILE_LIST))))
export CCACHE_NOHASHDIR ?= 1
CCACHE_DEFAULT_LIMIT := $(shell ccache --show-config 2>/dev/null | grep -c '^(default) max_size ')
ifeq ($(CCACHE_DEFAULT_LIMIT),1)
export CCACHE_MAXSIZE := 20G
endif

.PHONY: help deps run picture test bench build-release build-test build-tsan fuzz fuzz-long clean format format-check

# Each target's Debian packages (cmake/install-deps.sh's sets): the dependency step runs once, for
# the goals given, with the sets they use; `make deps` alone installs them all.
DEPS_run = build
DEPS_picture = build
DEPS_build-release = build
DEPS_build-test = build test
DEPS_build-tsan = build test
DEPS_test = build test
DEPS_bench = build bench
DEPS_fuzz = build fuzz
DEPS_fuzz-long = build fuzz
DEPS_format = format
DEPS_format-check = format
DEPS_deps = all
DEPS_SETS = $(sort $(foreach goal,$(MAKECMDGOALS),$(DEPS_$(goal))))

deps:
	@bash cmake/install-deps.sh $(or $(DEPS_SETS),all)

build-release: deps
	cmake --preset release $(CONFIGURE_FLAGS)
	cmake --build --preset release -j $(JOBS)

build-test: deps
	cmake --preset test $(CONFIGURE_FLAGS)
	cmake --build --preset test -j $(JOBS)
	@ln -sfn build/test/compile_commands.json compile_commands.json

run: build-release
	@bash cmake/run-main.sh build/release

# The showcase headless (as make run without a display) on the release build's sample device, its
# contact sheet copied over the README's picture.
picture: build-release
	@DISPLAY= WAYLAND_DISPLAY= bash cmake/run-main.sh build/release
	@cp build/release/run/showcase.png docs/showcase.png
	@echo "picture: docs/showcase.png made anew from build/release/run/showcase.png (commit it)"

bench: build-release
	@python3 cmake/bench.py --build build/release $(if $(BENCH),--only $(BENCH))
	@$(if $(BENCH),true,python3 bench/router/compare.py --build build/release)
	@$(if $(and $(BENCH),$(if $(findstring search,$(BENCH)),,x)),true,python3 bench/search/compare.py --build build/release)

build-tsan: deps
	cmake --preset tsan $(CONFIGURE_FLAGS)
	cmake --build --preset tsan -j $(JOBS)

test: build-test build-tsan
	ctest --preset test -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# Without clang nothing can be built: that fails (as CI's fuzz step must), saying what is missing;
# a clang without its libFuzzer runtime is refused when the fuzz build is configured.
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz: clang++ is not installed, so no fuzz target can be built" \
		"(Debian: apt-get install clang libclang-rt-dev)" >&2; exit 1; }
	cmake --preset fuzz $(CONFIGURE_FLAGS)
	cmake --build --preset fuzz -j $(JOBS)

FUZZ_SECONDS ?= 21600
FUZZ_RUNS ?= 10000000
fuzz-long: fuzz
	@FUZZ_RUNS=$(FUZZ_RUNS) bash cmake/fuzz-long.sh build/fuzz $(FUZZ_SECONDS)

# Formatting needs clang-format alone, not the build's packages (where the dependency step is skipped
# or there is no dpkg, this says what is missing).
CLANG_FORMAT_NEEDED = command -v clang-format >/dev/null \
	|| { echo "clang-format is not installed (Debian: apt-get install clang-format)"; exit 2; }

# The C++ sources, one a line: git's list in a checkout of the project; elsewhere (an exported
# archive, no .git) every .cpp and .h under this folder but the build folders (build/, and any other
# folder a build was configured in). Where none is found the step fails, as a check of no file would
# pass.
LIST_SOURCES = sources=$$(if [ -z "$$(git rev-parse --show-prefix 2>/dev/null || echo none)" ]; \
	then git ls-files '*.cpp' '*.h'; \
	else find . \( -path ./build -o -name .git -o -exec test -e {}/CMakeCache.txt \; \) -prune \
		-o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort; fi) \
	&& [ -n "$$sources" ] || { echo "$@: no C++ sources found under $(CURDIR)" >&2; exit 1; }

format: deps
	@$(CLANG_FORMAT_NEEDED)
	@$(LIST_SOURCES); printf '%s\n' "$$sources" | xargs clang-format -i \
		&& echo "format: $$(printf '%s\n' "$$sources" | wc -l) sources formatted as .clang-format has them"

format-check: deps
	@$(CLANG_FORMAT_NEEDED)
	@$(LIST_SOURCES); printf '%s\n' "$$sources" | xargs clang-format --dry-run --Werror \
		|| { echo "the sources differ from .clang-format: run make format"; exit 1; }; \
	echo "format-check: $$(printf '%s\n' "$$sources" | wc -l) sources as .clang-format has them"

# The build goes; what the user made with it stays: the working copy of the sample device with
# the user's files (build/release/device) and the grown fuzz corpora and their findings. So do the
# builds' voice caches (BUILD/voice-cache: the sample device's clips as espeak-ng spoke them, a
# minute and more to speak again), so the next sample device is written in seconds.
clean:
	@if [ -d build ]; then \
	  for b in build/*; do \
	    [ -d "$$b" ] || { rm -f "$$b"; continue; }; \
	    case "$${b#build/}" in \
	      fuzz-corpus|fuzz-crashes) ;; \
	      release) find "$$b" -mindepth 1 -maxdepth 1 ! -name device ! -name voice-cache -exec rm -rf {} + ;; \
	      *) find "$$b" -mindepth 1 -maxdepth 1 ! -name voice-cache -exec rm -rf {} +; rmdir "$$b" 2>/dev/null || true ;; \
	    esac; \
	  done; \
	  echo "clean: kept $$(cd build && ls -d release/device */voice-cache fuzz-corpus fuzz-crashes 2>/dev/null | tr '\n' ' ')"; \
	fi
