// Entry point: mounts the app and opens the live streams that every page shares.
import { createApp } from "vue";
import App from "./App.vue";
import { locale } from "./i18n";
import { eventSocket } from "./stores/eventStream";
import { logSocket } from "./stores/logStream";
import "./styles.css";

document.documentElement.lang = locale.value;
logSocket.start();
eventSocket.start();
createApp(App).mount("#app");
