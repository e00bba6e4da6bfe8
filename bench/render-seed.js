/* global __BENCH_MAP__ */
localStorage.setItem('zemvo', __BENCH_MAP__);
